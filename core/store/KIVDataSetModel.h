#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "core/store/KIVBinaryDataSet.h"

// The records of a data set as a table: one row per record (deleted ones
// included), one column per field.  Display and edit roles give the field's
// edit text; the roles below give the group shading, the first group-key
// field that changed against the row above and the validator's mark.
// Editing goes through edit, set field, post; a refused value shows its
// message in an error box and leaves the record as it was.
//
// While the data set appends a record (insert state) it is an extra row
// after the last: typing into it sets its fields without posting, and the
// grid writes it when the user leaves the row (KIVDBGrid).  Records added
// or removed change rows at the end, and a field added or removed changes
// that one column, so a grid keeps the widths and order of its other
// columns; any other change of the fields starts the model afresh.
class KIVDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        OddGroupRole = Qt::UserRole + 1,
        ChangedGroupFieldRole,
        MarkedRole,
    };

    explicit KIVDataSetModel(KIVBinaryDataSet* dataset, QObject* parent = nullptr);

    // The most rows a grid lays out: a view keeps a position and a header
    // entry for each row, and counts positions in pixels that must stay
    // countable at any row height a font gives.  A data set of more
    // records shows no row at all (TooManyRows), never a part of them.
    static constexpr qint64 kMaxRows = 50'000'000;
    bool TooManyRows() const;

    KIVBinaryDataSet* Dataset() const { return m_dataset; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal: the title set below (the field name without one), and the
    // font and alignment set below.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The title text, font and alignment of a column (by field number from
    // 1): a table's view shows its columns' captions.
    // SetTitle answers whether the title changed.
    bool SetTitle(int fieldNo, const QString& title);
    void SetTitleFont(int fieldNo, const QFont& font);
    void SetTitleAlignment(int fieldNo, Qt::Alignment alignment);
    // Brings the rows in line with the data set (the appended row comes and
    // goes with the insert state).
    void SyncRows();

private:
    void recordsChanged();
    void structureChanged();
    QStringList fieldNames() const;

    QPointer<KIVBinaryDataSet> m_dataset;
    int m_rows = 0;
    int m_columns = 0;
    QStringList m_fieldNames;
    QHash<QString, QString> m_titles;
    QHash<QString, QFont> m_titleFonts;
    QHash<QString, Qt::Alignment> m_titleAlignments;
};
