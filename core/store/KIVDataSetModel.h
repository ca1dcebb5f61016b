#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "core/store/KIVBinaryDataSet.h"

// The records of a data set as a table: one row per record (deleted ones
// included), one column per field.  Display and edit roles give the field's
// edit text; the roles below give the group shading, the first group-key
// field that changed against the row above and the validator's mark.
// Editing goes through edit, set field, post; a refused value shows its
// message in an error box and leaves the record as it was.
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

    KIVBinaryDataSet* Dataset() const { return m_dataset; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void recordsChanged();
    void structureChanged();

    QPointer<KIVBinaryDataSet> m_dataset;
    int m_rows = 0;
    int m_columns = 0;
};
