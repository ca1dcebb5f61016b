#include "core/store/KIVDataSetModel.h"

#include <limits>

#include "core/base/Guard.h"

KIVDataSetModel::KIVDataSetModel(KIVBinaryDataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    if (m_dataset) {
        connect(m_dataset, &TBinaryDataSet::recordsChanged, this, &KIVDataSetModel::recordsChanged);
        connect(m_dataset, &TBinaryDataSet::structureChanged, this, &KIVDataSetModel::structureChanged);
    }
    m_rows = rowCount();
    m_columns = columnCount();
}

int KIVDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->Active())
        return 0;
    return static_cast<int>(std::min<qint64>(m_dataset->RecordCount(), std::numeric_limits<int>::max()));
}

int KIVDataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->Active())
        return 0;
    return m_dataset->FieldCount();
}

QVariant KIVDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || !m_dataset->Active())
        return QVariant();
    const qint64 row = index.row();
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return m_dataset->RecordEditText(row, index.column() + 1);
        case OddGroupRole: return m_dataset->RecordInOddGroup(row);
        case ChangedGroupFieldRole: return m_dataset->RecordChangedGroupField(row);
        case MarkedRole: return m_dataset->RecordIsMarked(row);
        default: return QVariant();
        }
    } catch (const std::exception&) {
        // A record that cannot be read shows empty; the next command that
        // reads it reports the error.
        return QVariant();
    }
}

QVariant KIVDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset || !m_dataset->Active())
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_dataset->FieldCount())
        return QVariant();
    return m_dataset->FieldDef(section + 1).Name;
}

Qt::ItemFlags KIVDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !m_dataset || !m_dataset->Active())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TFieldDef& def = m_dataset->FieldDef(index.column() + 1);
    if (!m_dataset->ReadOnly && !def.ReadOnly && !def.InternalCalc)
        f |= Qt::ItemIsEditable;
    return f;
}

bool KIVDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    KIVBinaryDataSet* ds = m_dataset;
    return Guarded([&] {
        ds->SetRecNo(index.row() + 1);
        ds->Edit();
        try {
            ds->SetFieldText(index.column() + 1, value.toString());
            ds->Post();
        } catch (...) {
            ds->Cancel();
            throw;
        }
    });
}

void KIVDataSetModel::recordsChanged()
{
    if (rowCount() == m_rows && columnCount() == m_columns) {
        if (m_rows > 0 && m_columns > 0)
            emit dataChanged(this->index(0, 0), this->index(m_rows - 1, m_columns - 1));
        return;
    }
    structureChanged();
}

void KIVDataSetModel::structureChanged()
{
    beginResetModel();
    m_rows = rowCount();
    m_columns = columnCount();
    endResetModel();
}
