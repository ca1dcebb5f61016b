#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "core/nodes/VisibleNode.h"

class AMxSeriesRegion;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The region editor: which side of a series region selects, and its x and
// y ranges, in the units of the series' axes (categories chosen from
// lists on a category axis, dates on a date axis, numbers otherwise).  It
// edits the caller's working copy of the region.
class TfrmSeriesRegion : public QWidget, public IFrame
{
    Q_OBJECT
public:
    // Help 9070 when opened from the trend page, else the series page's.
    TfrmSeriesRegion(QWidget* parent, bool fromTrendPage, AMxSeriesRegion& region);

    // The side, the x bounds (list positions, day numbers or numbers) and
    // the y bounds.  A bound whose text the user left as shown keeps its
    // stored value; a changed one that is no date or number is refused
    // before the region changes.
    void Check() override;
    void Apply() override;

    static constexpr int kTrendPageHelp = 9070;
    static constexpr int kSeriesPageHelp = 9050;

private:
    // An edit of one bound, with what it showed when the page opened.
    struct BoundEdit
    {
        QLineEdit* edit = nullptr;
        QString shown;
        double stored = 0;
        bool date = false;
    };
    // The x bounds are absent while the category lists are disabled.
    struct Bounds
    {
        std::optional<double> XFrom;
        std::optional<double> XTo;
        double YFrom = 0;
        double YTo = 0;
    };
    Bounds ReadBounds() const;
    BoundEdit MakeBoundEdit(QWidget* parent, const QString& name, double value, bool date);
    static double BoundValue(const BoundEdit& bound);
    void KeepOrdered(bool fromChanged);

    AMxSeriesRegion& m_region;
    QRadioButton* m_inside = nullptr;
    QRadioButton* m_outside = nullptr;
    // A category x axis: two lists; otherwise two edits.
    QComboBox* m_xFromList = nullptr;
    QComboBox* m_xToList = nullptr;
    BoundEdit m_xFrom;
    BoundEdit m_xTo;
    BoundEdit m_yFrom;
    BoundEdit m_yTo;
};

// Edits a region in the modal property dialog captioned "Select region";
// true when the user confirmed (the editor has then written the region).
bool EditSeriesRegion(QWidget* owner, AMxSeriesRegion& region, bool fromTrendPage);

// How the pages show a continuous bound: at most one decimal, with the
// locale's separator ("0.#").
QString RegionBoundText(double value);
