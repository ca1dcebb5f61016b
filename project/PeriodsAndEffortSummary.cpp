/*
 * Keeps the settings and results of an effort summary per period and gear code. Two bit masks and
 * an interval choose the group fields, the sums and the length of a period; Run hands them to a
 * spooler that walks the data. A selected grid cell is stored only as column and row, and a layout
 * provider turns it into indexes into m_periods and m_gearCodes whenever a command needs them.
 * InsertGear writes one record and then patches sums, record numbers and marks in place instead of
 * running again. Both Run and InsertGear end in Rebuilt, which tells the view to build its grid
 * anew.
 */
#include "project/PeriodsAndEffortSummary.h"

#include <cmath>

#include <QDate>

#include "core/base/Error.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/numerics/Round.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/store/StdSchema.h"
#include "core/text/DateTime.h"
#include "project/DBTable.h"
#include "project/DataSpoolerForPeriodsAndEffort.h"
#include "project/LayoutTablePeriodsAndEffortProvider.h"
#include "queries/Query.h"
#include "core/base/ProcessHooks.h"

namespace {

// A function-local static is constructed on first use, so the hook can be set whatever the order
// in which other static objects are initialised. The reference lets SetViewFactory assign through
// it and CreateView test and call it.
MxPeriodsAndEffortSummary::ViewFactory& EffortSummaryViewFactory()
{
    static ProcessHook<MxPeriodsAndEffortSummary::ViewFactory> factory;
    return *factory;
}

// The absolute effort the marks are made from; a missing sum counts as no
// effort.
std::int64_t MarkedEffort(const MxGearCodeAccountEntry& entry)
{
    // Rounding comes before any comparison, so 9.9 and 10.2 both count as 10 and do not start a
    // new shade, while 0.2 counts as no effort. NaN is caught first because it has no integer
    // value.
    const double sum = entry.Sums[0];
    return std::isnan(sum) ? 0 : Round(sum);
}

}  // namespace

bool ProjectHasLength(const IMxDBTable* data)
{
    // Without a table the properties are not looked up and the answer is false, which also leaves
    // the two Length sums without a caption.
    const AMxProjectProperties* properties = data ? ProjectPropertiesOf(data) : nullptr;
    return properties && properties->GetHasLength();
}

int NormalizedEffortInterval(int interval)
{
    // Open accepts any integer as interval, so a code such as 3 can arrive here; it acts as a day.
    switch (interval) {
    case EffortInterval::Week:
    case EffortInterval::Month:
    case EffortInterval::Year:
        return interval;
    default:
        return EffortInterval::Day;
    }
}

double CutDateToInterval(double date, int interval)
{
    // NaN and infinities have no calendar day and pass through unchanged.
    if (!std::isfinite(date))
        return date;
    // Cutting to the day truncates: rounding would move an afternoon to the
    // next day.
    const double day = std::trunc(date);
    const int normalized = NormalizedEffortInterval(interval);
    if (normalized == EffortInterval::Day)
        return day;
    const QDate d = DateOfValue(day);
    // A number outside the calendar cannot be moved to a Monday or a first of the month, so the
    // whole day stands in for it.
    if (!d.isValid())
        return day;
    switch (normalized) {
    // Weeks start on Monday: QDate counts Monday as 1 and Sunday as 7. A Thursday (4) goes back 3
    // days, a Monday 0.
    case EffortInterval::Week: return day - (d.dayOfWeek() - 1);
    case EffortInterval::Month: return ToDateTimeValue(QDate(d.year(), d.month(), 1));
    // Only the year is left here, since the day has returned above and the normalised code can be
    // nothing else.
    default: return ToDateTimeValue(QDate(d.year(), 1, 1));
    }
}

// The marks are rebuilt from the sums alone, so this can be called again after any change to them.
// Periods must be in their final order, because the irregular mark depends on the periods directly
// before and after.
void MarkPeriods(TEffortPeriods& periods)
{
    const int count = static_cast<int>(periods.size());
    // Per gear index, whether a period before the current one had effort. It is brought up to date
    // only after all entries of a period are marked, and it grows when a later period holds more
    // entries.
    std::vector<bool> hadEffort;
    for (int p = 0; p < count; ++p) {
        auto& entries = periods[static_cast<size_t>(p)]->Entries;
        hadEffort.resize(std::max(hadEffort.size(), entries.size()), false);
        bool earlierGearHadEffort = false;
        for (int g = 0; g < static_cast<int>(entries.size()); ++g) {
            MxGearCodeAccountEntry& entry = entries[static_cast<size_t>(g)];
            const std::int64_t e = MarkedEffort(entry);
            entry.Mark = MxGearCodeAccountEntry::Plain;
            if (g > 0 && earlierGearHadEffort) {
                const MxGearCodeAccountEntry& previous = entries[static_cast<size_t>(g - 1)];
                const std::int64_t before = MarkedEffort(previous);
                // The shade changes only between two gears that both have effort and differ.
                // Efforts 10, 10, 20, 0, 20 give plain, plain, shaded, plain, plain: the third
                // differs from the second, the fourth has no effort, and the fifth takes over the
                // plain mark of the gear before it. An irregular mark is not passed on to the next
                // gear.
                if (e == before || e <= 0 || before <= 0)
                    entry.Mark = previous.Mark == MxGearCodeAccountEntry::Irregular || e == 0
                                     ? MxGearCodeAccountEntry::Plain
                                     : previous.Mark;
                else
                    entry.Mark = 1 - previous.Mark;
            }
            // Periods may hold different numbers of entries; a gear that the other period lacks
            // counts as no effort.
            auto effortIn = [&](int period) {
                const auto& other = periods[static_cast<size_t>(period)]->Entries;
                return g < static_cast<int>(other.size()) ? MarkedEffort(other[static_cast<size_t>(g)]) : 0;
            };
            // These two tests come last so that they override the shade. For one gear with efforts
            // 5, 0, 0, 0, 5 over five periods, the second and fourth become irregular, while the
            // third has no neighbour with effort and stays as it was.
            if (p > 0 && hadEffort[static_cast<size_t>(g)] && e == 0 && effortIn(p - 1) != 0)
                entry.Mark = MxGearCodeAccountEntry::Irregular;
            if (p < count - 1 && e == 0 && effortIn(p + 1) != 0)
                entry.Mark = MxGearCodeAccountEntry::Irregular;
            // Set after the entry is marked, so it speaks only of the gears before it in this
            // period.
            if (e > 0)
                earlierGearHadEffort = true;
        }
        for (int g = 0; g < static_cast<int>(entries.size()); ++g) {
            if (MarkedEffort(entries[static_cast<size_t>(g)]) > 0)
                hadEffort[static_cast<size_t>(g)] = true;
        }
    }
}

// --- MxPeriodsAndEffortSummary ---------------------------------------------------------

MxPeriodsAndEffortSummary::MxPeriodsAndEffortSummary()
{
    AddPages({{QStringLiteral("Display"), PageKey::EffortSummaryDisplay}});
}

MxPeriodsAndEffortSummary::~MxPeriodsAndEffortSummary() = default;

MxPeriodsAndEffortSummary* MxPeriodsAndEffortSummary::Make(AMxDBManager* database,
                                                           const XmlElement* element)
{
    return CreateNode<MxPeriodsAndEffortSummary>({.Owner = database,
                                                  .Node = element,
                                                  .Caption = QStringLiteral("Effort summary"),
                                                  .ImageIndex = 25,
                                                  .IconResName = QStringLiteral("AnalysisIcon"),
                                                  .XmlTag = QStringLiteral("perEff"),
                                                  .HelpContext = kHelpContext});
}

void MxPeriodsAndEffortSummary::SetViewFactory(ViewFactory factory)
{
    // Assigns through the reference to the one shared hook, so the factory serves every summary
    // node and replaces an earlier one.
    EffortSummaryViewFactory() = std::move(factory);
}

TView* MxPeriodsAndEffortSummary::CreateView()
{
    // Gives no view as long as no factory has been set.
    return EffortSummaryViewFactory() ? EffortSummaryViewFactory()(*this) : nullptr;
}

void MxPeriodsAndEffortSummary::Initialize(const XmlElement* node)
{
    Q_UNUSED(node);
    // Mask 4 has only bit 2 set, which selects field number 2 as the single group field; variables
    // 1 enables only sum 0, the absolute effort.
    m_fields = 4;
    m_variables = 1;
    m_interval = EffortInterval::Day;
}

AMxDBManager* MxPeriodsAndEffortSummary::GetDBManager() const
{
    // Gives nullptr when the parent is missing or of another class, which is why the callers test
    // the result before using it.
    return qobject_cast<AMxDBManager*>(parent());
}

IMxQueryManager* MxPeriodsAndEffortSummary::GetQueryManager() const
{
    AMxDBManager* database = GetDBManager();
    return database ? database->GetQueryManager() : nullptr;
}

IMxDBTable* MxPeriodsAndEffortSummary::DataTable() const
{
    return DataTableOf(GetDBManager());
}

QString MxPeriodsAndEffortSummary::GetVariableCaption(int index) const
{
    IMxDBTable* data = DataTable();
    // A missing table or column gives an empty caption, and ShownVariables then leaves the sum out
    // even if its bit is set.
    auto caption = [&](int code) {
        IMxDBColumn* column = data ? data->GetPredefinedColumn(code) : nullptr;
        return column ? column->GetCaption() : QString();
    };
    const bool hasLength = ProjectHasLength(data);
    const QString individuals = QStringLiteral("# Individuals");
    switch (index) {
    case 0: {
        AMxDBManager* database = GetDBManager();
        TDataSourceTable* source = database ? database->GetDataSourceTable() : nullptr;
        return QStringLiteral("Absolute effort (") + (source ? source->GetAbsEffortUnit() : QString()) +
               QLatin1Char(')');
    }
    case 1: return caption(dfRelativeEffort);
    case 2: return caption(dfDuration);
    case 3: return individuals;
    case 4: return hasLength ? individuals + QStringLiteral(", Length=0") : QString();
    case 5: return hasLength ? individuals + QStringLiteral(", Length>0") : QString();
    case 6: return caption(dfWeight);
    default: return QString();
    }
}

bool MxPeriodsAndEffortSummary::GetVariableEnabled(int index) const
{
    // The range test comes first, since shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined.
    return index >= 0 && index < 32 && ((m_variables >> index) & 1u) != 0;
}

void MxPeriodsAndEffortSummary::SetVariableEnabled(int index, bool enabled)
{
    if (index < 0 || index >= 32)
        return;
    if (enabled)
        m_variables |= 1u << index;
    else
        m_variables &= ~(1u << index);
}

int MxPeriodsAndEffortSummary::GetEnabledVariable(int index) const
{
    int seen = 0;
    for (int i = 0; i < 32; ++i) {
        // The counter moves only on enabled bits, because the left side is tested first. With
        // variables 9 (bits 0 and 3), index 0 gives 0, index 1 gives 3 and index 2 falls through
        // to 255. Captions play no part here, unlike in ShownVariables.
        if (GetVariableEnabled(i) && seen++ == index)
            return i;
    }
    return 255;
}

QList<int> MxPeriodsAndEffortSummary::ShownVariables() const
{
    QList<int> shown;
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i) {
        if (GetVariableEnabled(i) && !GetVariableCaption(i).isEmpty())
            shown << i;
    }
    return shown;
}

int MxPeriodsAndEffortSummary::GetGroupFieldCount() const
{
    IMxDBTable* data = DataTable();
    const int fields = data ? data->GetColumnCount() : 0;
    int count = 0;
    // Bit f stands for field number f, so bit 0 is not looked at, and the limit of 31 keeps the
    // shift inside the 32-bit mask. GetGroupField must walk the same range, or its indexes would
    // no longer match this count.
    for (int f = 1; f <= std::min(fields, 31); ++f) {
        if ((m_fields >> f) & 1u)
            ++count;
    }
    return count;
}

IMxDBColumn* MxPeriodsAndEffortSummary::GetGroupField(int index) const
{
    IMxDBTable* data = DataTable();
    const int fields = data ? data->GetColumnCount() : 0;
    int seen = 0;
    for (int f = 1; f <= std::min(fields, 31); ++f) {
        // Without a table the field count is 0 and the loop does not run, so data is not null
        // here.
        if (((m_fields >> f) & 1u) && seen++ == index)
            return data->GetColumnByFieldNo(f);
    }
    return nullptr;
}

// --- Run and the cells -----------------------------------------------------------------

void MxPeriodsAndEffortSummary::Run()
{
    // The destructor emits the signal however Run is left, also when the spooler raises, so the
    // grid follows whatever periods were collected. As it is declared before the spooler, it is
    // destroyed after it, and the slots run once the spooler is gone.
    struct Rebuild
    {
        MxPeriodsAndEffortSummary& summary;
        ~Rebuild() { emit summary.Rebuilt(); }
    } rebuild{*this};
    MxDataSpoolerForPeriodsAndEffort spooler(*this, false);
    spooler.Spool(true);
}

void MxPeriodsAndEffortSummary::SetSelectedCell(int col, int row)
{
    m_selectedCol = col;
    m_selectedRow = row;
}

MxPeriodsAndEffortSummary::CellData MxPeriodsAndEffortSummary::DataAt(int col, int row) const
{
    // The provider takes a non-const summary, hence the cast in this const method.
    auto& self = const_cast<MxPeriodsAndEffortSummary&>(*this);
    const MxLayoutTablePeriodsAndEffortProvider provider(self);
    if (col < 0 || row < 0 || !provider.HasRow(row))
        return {};
    // A cell of the row before may reach down into this one (the period
    // number): the cell is then the period's all the same.
    const int cell = LayoutTableCellAtColumn(provider, row, col);
    // With no cell of its own at this column, the row's first cell supplies the period and the
    // gear is reported as -1.
    const QPoint data = provider.CellData(std::max(cell, 0), row);
    return {data.x(), cell < 0 ? -1 : data.y()};
}

MxPeriodsAndEffortSummary::CellData MxPeriodsAndEffortSummary::SelectedData() const
{
    return DataAt(m_selectedCol, m_selectedRow);
}

bool MxPeriodsAndEffortSummary::FindNextIrregular(int col, int row, int& foundCol, int& foundRow) const
{
    auto& self = const_cast<MxPeriodsAndEffortSummary&>(*this);
    // With nothing selected the row is -1; it is raised to 0 while the column stays -1, so the
    // search starts ahead of the first column.
    return MxLayoutTablePeriodsAndEffortProvider(self).FindNextIrregular(col, std::max(row, 0), foundCol,
                                                                         foundRow);
}

bool MxPeriodsAndEffortSummary::SelectNextIrregular()
{
    int col = 0;
    int row = 0;
    if (!FindNextIrregular(m_selectedCol, m_selectedRow, col, row))
        return false;
    // The selection is stored before the signal, so a slot that reads it sees the new cell; a
    // failed search leaves the old one in place.
    SetSelectedCell(col, row);
    emit SelectionMoved();
    return true;
}

void MxPeriodsAndEffortSummary::GotoSelectedPeriod()
{
    const CellData data = SelectedData();
    IMxDBTable* table = DataTable();
    if (data.Period < 0 || data.Period >= static_cast<int>(m_periods.size()) || !table)
        return;
    table->GetDataset()->SetRecNo(m_periods[static_cast<size_t>(data.Period)]->FirstRecNo);
}

QString MxPeriodsAndEffortSummary::InsertGearCaption() const
{
    const CellData data = SelectedData();
    // The cell's gear index counts in the order of m_gearCodes, the same order as the entries of a
    // period.
    if (data.Gear < 0 || data.Gear >= static_cast<int>(m_gearCodes.size()))
        return QString();
    const MxGearCodeId& gear = m_gearCodes[static_cast<size_t>(data.Gear)];
    return QStringLiteral("Insert \"") + gear.GearId + QLatin1Char(':') + QString::number(gear.MeshId) +
           QStringLiteral("\" into data");
}

bool MxPeriodsAndEffortSummary::CanOfferInsertGear() const
{
    const CellData data = SelectedData();
    if (data.Gear < 0 || m_selectedRow < 0)
        return false;
    const MxLayoutTablePeriodsAndEffortProvider provider(const_cast<MxPeriodsAndEffortSummary&>(*this));
    const int interval = NormalizedEffortInterval(m_interval);
    // Rows 0 and 1 of each block of rows are ruled out, not just those of the first block. With
    // blocks of 5 rows, row 7 (remainder 2) may qualify and row 6 (remainder 1) may not.
    return m_selectedRow % provider.BlockRows() > 1 &&
           m_periods[static_cast<size_t>(data.Period)]->Entries[static_cast<size_t>(data.Gear)].Mark ==
               MxGearCodeAccountEntry::Irregular &&
           (interval == EffortInterval::Day || interval == EffortInterval::Week);
}

void MxPeriodsAndEffortSummary::InsertGear(int period, int gear)
{
    if (period < 0 || period >= static_cast<int>(m_periods.size()) || gear < 0 ||
        gear >= static_cast<int>(m_gearCodes.size()))
        return;
    auto* table = dynamic_cast<MxDBTable*>(DataTable());
    AMxDBManager* database = GetDBManager();
    TDataSourceTable* source = database ? database->GetDataSourceTable() : nullptr;
    if (!table || !source)
        return;
    // Comes before direct mode is switched on, so a raise here leaves nothing to restore.
    table->CheckRecordsWritable();
    MxPeriodsAndEffortSummaryPeriod& target = *m_periods[static_cast<size_t>(period)];
    const MxGearCodeId& code = m_gearCodes[static_cast<size_t>(gear)];
    KIVBinaryDataSet& dataset = *table->GetDataset();
    // Record numbers count from 1 and direct positions from 0, so LastRecNo is also the position
    // just behind the period. For a period of records 5 to 8, position 7 is its last record, and
    // the new one goes to position 8 as record 9.
    const qint64 after = target.LastRecNo;
    const int fieldCount = dataset.FieldCount();
    const qint64 recordLevel = table->GetRecordLevelMask();
    const int gearField = table->PredefinedFieldNo(dfGear);
    const int meshField = table->PredefinedFieldNo(dfMesh);
    const bool hasLength = ProjectHasLength(table);
    const bool wasDirect = dataset.DirectMode();
    dataset.SetDirectMode(true);
    try {
        // The period's last record, field by field as stored.
        dataset.DirectGoto(after - 1);
        // Indexed by field number, hence the extra element. A buffer left empty marks a field that
        // is calculated, has no size or gave no data, and such a field is not written to the new
        // record.
        std::vector<std::vector<std::uint8_t>> values(static_cast<size_t>(fieldCount) + 1);
        for (int f = 2; f <= fieldCount; ++f) {
            const TFieldDef& def = dataset.FieldDef(f);
            if (def.InternalCalc || def.DataSize <= 0)
                continue;
            values[static_cast<size_t>(f)].resize(static_cast<size_t>(def.DataSize));
            if (!dataset.GetFieldData(f, values[static_cast<size_t>(f)].data()))
                values[static_cast<size_t>(f)].clear();
        }
        // The values were read into memory beforehand, because the inserted record now takes over
        // as the current one.
        dataset.DirectGoto(after);
        dataset.DirectInsertRecords(1);
        dataset.DirectGoto(after);
        for (int f = 2; f <= fieldCount; ++f) {
            if (!values[static_cast<size_t>(f)].empty())
                dataset.SetFieldData(f, values[static_cast<size_t>(f)].data());
        }
        // An empty catch of the gear code: the record-level fields at their
        // defaults.
        for (int f = 2; f <= fieldCount; ++f) {
            IMxDBColumn* column = table->GetColumnByFieldNo(f);
            // The mask has 64 bits, so fields from number 64 on are not tested against it and keep
            // the copied value.
            if (column && f < 64 && ((recordLevel >> f) & 1) != 0 && !column->IsCalculated())
                dataset.SetFieldText(f, column->GetDefaultValue());
        }
        // Gear and mesh are written after the copy and the defaults, so neither can overwrite
        // them.
        if (gearField > 0)
            dataset.SetFieldText(gearField, code.GearId);
        if (meshField > 0)
            dataset.SetFieldText(meshField, QString::number(code.MeshId));
        dataset.DirectPost();
        // Back to the new record after posting, so that the sums are taken from it.
        dataset.DirectGoto(after);
        AddRecordToEntry(*source, hasLength, true, true, target.Entries[static_cast<size_t>(gear)]);
    } catch (...) {
        // Direct mode goes back to what the caller had before the error travels on; the record
        // numbers further down are then not moved.
        dataset.SetDirectMode(wasDirect);
        throw;
    }
    dataset.SetDirectMode(wasDirect);
    ++target.LastRecNo;
    // The later periods move down by one record: with the new record 9, a following period of 9 to
    // 12 becomes 10 to 13. GotoSelectedPeriod relies on these numbers.
    for (size_t p = static_cast<size_t>(period) + 1; p < m_periods.size(); ++p) {
        ++m_periods[p]->FirstRecNo;
        ++m_periods[p]->LastRecNo;
    }
    // All periods are marked again, since a filled gap also changes its neighbours: in 5, 0, 0, 0,
    // 5, filling the second period makes the third irregular.
    MarkPeriods(m_periods);
    dataset.SetRecNo(static_cast<int>(after) + 1);
    emit Rebuilt();
}

// --- Commands --------------------------------------------------------------------------

void MxPeriodsAndEffortSummary::GetActionIds(QList<int>& ids)
{
    MxQueryConnection::GetActionIds(ids);
    // Both commands are prepended, so the one added last, the search, stands first in the list.
    ids.prepend(CommandId::RunAnalysis);
    int col = 0;
    int row = 0;
    if (FindNextIrregular(m_selectedCol, m_selectedRow, col, row))
        ids.prepend(CommandId::NextMatch);
}

void MxPeriodsAndEffortSummary::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::NextMatch: {
        int col = 0;
        int row = 0;
        action.SetCaption(QStringLiteral("Find next irregular"));
        action.SetEnabled(FindNextIrregular(m_selectedCol, m_selectedRow, col, row));
        Handled = true;
        return;
    }
    case CommandId::RunAnalysis:
        action.SetEnabled(true);
        Handled = true;
        return;
    case CommandId::GotoFirstRecordInPeriod: {
        const CellData data = SelectedData();
        // Without a period the caption is not set here, though the command stays enabled;
        // GotoSelectedPeriod then returns without moving.
        if (data.Period >= 0)
            action.SetCaption(QStringLiteral("Goto Record # ") +
                              QString::number(m_periods[static_cast<size_t>(data.Period)]->FirstRecNo) +
                              QStringLiteral(" in data"));
        action.SetEnabled(true);
        Handled = true;
        return;
    }
    default:
        MxQueryConnection::Update(action, Handled, ToChildren);
    }
}

void MxPeriodsAndEffortSummary::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::NextMatch:
        Handled = true;
        SelectNextIrregular();
        return;
    case CommandId::RunAnalysis:
        Handled = true;
        Run();
        return;
    case CommandId::GotoFirstRecordInPeriod:
        Handled = true;
        GotoSelectedPeriod();
        return;
    default:
        MxQueryConnection::Execute(action, Handled, ToChildren);
    }
}

// --- XML -------------------------------------------------------------------------------

void MxPeriodsAndEffortSummary::Open(const XmlElement& node)
{
    MxQueryConnection::Open(node);
    // An absent mask gives 0, that is no group field or no sum, and not the 4 and 1 that
    // Initialize sets.
    m_fields = static_cast<quint32>(XmlReadInt32Def(node, QStringLiteral("Fields"), 0));
    m_variables = static_cast<quint32>(XmlReadInt32Def(node, QStringLiteral("Variables"), 0));
    m_interval = XmlReadInt32Def(node, QStringLiteral("Interval"), 0);
}

void MxPeriodsAndEffortSummary::Save(XmlElement& node)
{
    MxQueryConnection::Save(node);
    // The masks are written as signed numbers to fit the 32-bit integer that Open reads. A mask
    // with only bit 31 set is stored as -2147483648 and cast back to the same bits.
    node.setAttribute(QStringLiteral("Fields"), QString::number(static_cast<qint32>(m_fields)));
    node.setAttribute(QStringLiteral("Variables"), QString::number(static_cast<qint32>(m_variables)));
    // The interval is stored as it was set, not normalised, so an unknown code survives saving and
    // still acts as a day.
    node.setAttribute(QStringLiteral("Interval"), QString::number(m_interval));
}
