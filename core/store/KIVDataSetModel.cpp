/*
 * Presents a data set to Qt views as a table. Cell, header and flag queries go straight to the
 * data set, while m_rows, m_columns and m_fieldNames remember the shape the views were last told
 * of. Signals of the data set lead to SyncRows, recordsChanged or structureChanged, which compare
 * that remembered shape with the present one and announce the difference between Qt's begin and
 * end calls. Rows and columns count from 0 here, record and field numbers from 1.
 */
#include "core/store/KIVDataSetModel.h"

#include <algorithm>

#include "core/base/Guard.h"

KIVDataSetModel::KIVDataSetModel(KIVBinaryDataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset)
{
    if (m_dataset) {
        connect(m_dataset, &TBinaryDataSet::recordsChanged, this, &KIVDataSetModel::recordsChanged);
        connect(m_dataset, &TBinaryDataSet::structureChanged, this, &KIVDataSetModel::structureChanged);
        connect(m_dataset, &TBinaryDataSet::editStateChanged, this, &KIVDataSetModel::SyncRows);
    }
    // Taken at once, so that the first signal is measured against the shape a view finds when it
    // attaches.
    m_rows = rowCount();
    m_columns = columnCount();
    m_fieldNames = fieldNames();
}

int KIVDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->Active())
        return 0;
    // Summed in 64 bits, so the limit is tested before anything is narrowed to int. With
    // 50,000,000 records all rows are shown; an appended one makes 50,000,001 and the answer
    // becomes 0.
    const qint64 rows = m_dataset->RecordCount() + (m_dataset->Appending() ? 1 : 0);
    return rows > kMaxRows ? 0 : static_cast<int>(rows);
}

bool KIVDataSetModel::TooManyRows() const
{
    // The same sum as in rowCount, and the two must stay in step: this tells a 0 caused by the
    // limit from that of an empty or closed data set.
    return m_dataset && m_dataset->Active() &&
           m_dataset->RecordCount() + (m_dataset->Appending() ? 1 : 0) > kMaxRows;
}

int KIVDataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->Active())
        return 0;
    return m_dataset->FieldCount();
}

QStringList KIVDataSetModel::fieldNames() const
{
    QStringList names;
    for (int fieldNo = 1; fieldNo <= columnCount(); ++fieldNo)
        names.append(m_dataset->FieldDef(fieldNo).Name);
    return names;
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
    if (!m_dataset || !m_dataset->Active())
        return QVariant();
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_dataset->FieldCount())
        return QVariant();
    const QString name = m_dataset->FieldDef(section + 1).Name;
    switch (role) {
    // Titles, fonts and alignments are kept by field name, not by column, so they stay with their
    // field when a column before it comes or goes.
    case Qt::DisplayRole: return m_titles.value(name, name);
    case Qt::FontRole: {
        auto it = m_titleFonts.constFind(name);
        return it == m_titleFonts.constEnd() ? QVariant() : QVariant(*it);
    }
    case Qt::TextAlignmentRole: {
        auto it = m_titleAlignments.constFind(name);
        return it == m_titleAlignments.constEnd() ? QVariant() : QVariant(int(*it | Qt::AlignVCenter));
    }
    default: return QVariant();
    }
}

bool KIVDataSetModel::SetTitle(int fieldNo, const QString& title)
{
    if (!m_dataset || fieldNo < 1 || fieldNo > columnCount())
        return false;
    const QString name = m_dataset->FieldDef(fieldNo).Name;
    // Compared with the title in effect: giving an untitled column its own field name changes
    // nothing and answers false.
    if (m_titles.value(name, name) == title)
        return false;
    m_titles.insert(name, title);
    emit headerDataChanged(Qt::Horizontal, fieldNo - 1, fieldNo - 1);
    return true;
}

void KIVDataSetModel::SetTitleFont(int fieldNo, const QFont& font)
{
    if (!m_dataset || fieldNo < 1 || fieldNo > columnCount())
        return;
    // The whole font: nothing of it comes from the header's own font.
    QFont title = font;
    title.setResolveMask(QFont::AllPropertiesResolved);
    m_titleFonts.insert(m_dataset->FieldDef(fieldNo).Name, title);
    emit headerDataChanged(Qt::Horizontal, fieldNo - 1, fieldNo - 1);
}

void KIVDataSetModel::SetTitleAlignment(int fieldNo, Qt::Alignment alignment)
{
    if (!m_dataset || fieldNo < 1 || fieldNo > columnCount())
        return;
    m_titleAlignments.insert(m_dataset->FieldDef(fieldNo).Name, alignment);
    emit headerDataChanged(Qt::Horizontal, fieldNo - 1, fieldNo - 1);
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
    // flags() also refuses an invalid index and a missing or closed data set, so the data set can
    // be used below without further tests.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    KIVBinaryDataSet* ds = m_dataset;
    // The appended record takes the value and waits until its row is left.
    if (ds->Appending() && index.row() == ds->RecordCount()) {
        const bool done = Guarded([&] { ds->SetFieldText(index.column() + 1, value.toString()); });
        // Announced for a refused value too, so that the views read the whole row again.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), m_columns - 1));
        return done;
    }
    return Guarded([&] {
        // Row 0 is record 1. SetRecNo and Edit stand outside the inner try, so Cancel runs only
        // once Edit has returned.
        ds->SetRecNo(index.row() + 1);
        ds->Edit();
        try {
            ds->SetFieldText(index.column() + 1, value.toString());
            ds->Post();
        } catch (...) {
            ds->Cancel();
            // Thrown on after the Cancel, so that Guarded still learns of the failure.
            throw;
        }
    });
}

// Adjusts only the end of the table: going from 10 rows to 12 inserts rows 10 to 11, going from 10
// to 7 removes rows 7 to 9. With equal counts it does nothing. It does not say which contents
// moved, so callers that need the cells read again emit dataChanged afterwards.
void KIVDataSetModel::SyncRows()
{
    const int rows = rowCount();
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

void KIVDataSetModel::recordsChanged()
{
    // With another number of columns the range announced below would not fit what the views hold,
    // so the fields are compared first.
    if (columnCount() != m_columns) {
        structureChanged();
        return;
    }
    SyncRows();
    // An empty table has no corner cells from which to make a range.
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(this->index(0, 0), this->index(m_rows - 1, m_columns - 1));
}

void KIVDataSetModel::structureChanged()
{
    const QStringList names = fieldNames();
    const qsizetype oldCount = m_fieldNames.size();
    // The first place where the two lists differ tells which one field was
    // added or removed, when only one was.
    qsizetype at = 0;
    while (at < std::min(oldCount, names.size()) && m_fieldNames.at(at) == names.at(at))
        ++at;
    // Tells whether the lists agree once entry at of the longer one is left out. The longer must
    // have exactly one entry more, or at(i + 1) could run past its end; the size tests below come
    // first for that reason.
    auto sameAfter = [](const QStringList& longer, const QStringList& shorter, qsizetype at) {
        for (qsizetype i = at; i < shorter.size(); ++i) {
            if (longer.at(i + 1) != shorter.at(i))
                return false;
        }
        return true;
    };
    // From A, B, C to A, C the lists first differ at 1, and C follows in both, so column 1 alone
    // is removed.
    if (names.size() == oldCount - 1 && sameAfter(m_fieldNames, names, at)) {
        beginRemoveColumns(QModelIndex(), static_cast<int>(at), static_cast<int>(at));
        m_columns = columnCount();
        m_fieldNames = names;
        endRemoveColumns();
    } else if (names.size() == oldCount + 1 && sameAfter(names, m_fieldNames, at)) {
        beginInsertColumns(QModelIndex(), static_cast<int>(at), static_cast<int>(at));
        m_columns = columnCount();
        m_fieldNames = names;
        endInsertColumns();
    } else if (names != m_fieldNames || columnCount() != m_columns) {
        // Several fields changed, or one was renamed or moved. The reset takes in the rows as well
        // and makes the views read everything again, hence the return without SyncRows.
        beginResetModel();
        m_rows = rowCount();
        m_columns = columnCount();
        m_fieldNames = names;
        endResetModel();
        return;
    }
    // The number of records may have changed along with the fields, so the rows follow once the
    // columns are settled.
    SyncRows();
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(this->index(0, 0), this->index(m_rows - 1, m_columns - 1));
}
