#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QTableView>

#include "core/nodes/ActionTarget.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/ListItemLayout.h"

class IActionManager;
class TLayoutGridModel;

// A read-only grid drawn from layout blocks that may span several cells
// (summary tables, the effort summary).  Ctrl + wheel zooms the font by one
// pixel per notch; the popup offers "Export to..." > "Clipboard...", which
// copies the grid as tab-separated text.  Commands go on to the grid's
// owner (its view).  The user may size columns only.
class KIVLayoutStringGrid : public QTableView, public TActionTarget
{
    Q_OBJECT
public:
    // Width and height of a text in a font (the font's metrics by default).
    using TextMeasure = std::function<QSize(const QFont& font, const QString& text)>;

    // Owner: the target commands go on to (the view); Manager: the popups'.
    KIVLayoutStringGrid(QWidget* parent, TActionTarget* owner, IActionManager* manager);
    ~KIVLayoutStringGrid() override;

    void SetColCount(int count);
    void SetRowCount(int count);
    int ColCount() const;
    int RowCount() const;
    // Takes the block and puts it in every cell it covers.
    void AddLayout(AMxListItemLayout* block);
    void AddLayout(std::unique_ptr<AMxListItemLayout> block);
    // Many blocks at once (one redraw).
    void AddLayouts(std::vector<std::unique_ptr<MxStaticListItemLayout>> blocks);
    // Frees every block (the counts stay).
    void ClearLayouts();
    AMxListItemLayout* BlockAt(int row, int col) const;

    // The drawing font; sizes the cells again.
    void SetGridFont(const KIVFont& font);
    const KIVFont& GridFont() const { return m_font; }
    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);
    // Notches of Ctrl + wheel (positive up): one pixel of font height each,
    // never below one pixel; then AutoSizeCells.
    void ZoomBy(int notches);
    // Column widths of the first 100 columns and the default row height from
    // the blocks' texts in the zoomed fonts.
    void AutoSizeCells();
    void SetTextMeasure(TextMeasure measure);

    // The text of each block at its first cell, a tab between columns and
    // CR LF after each row.
    QString CopyAsText() const;

    // TActionTarget: ExportList (item 0 copies), then the owner.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    int ChildCount() override { return 0; }
    TActionTarget* Child(int) override { return nullptr; }

    // The font of a block (or the grid's), its height times the zoom,
    // rounded.
    QFont ZoomedFont(const AMxListItemLayout* block) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QSize Measure(const QFont& font, const QString& text) const;

    TLayoutGridModel* m_model;
    TargetRef m_owner;
    IActionManager* m_manager;
    KIVFont m_font;
    double m_zoom = 1.0;
    TextMeasure m_measure;
};

// The height of a font in pixels.
int FontPixelHeight(const QFont& font);
