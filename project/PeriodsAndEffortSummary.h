#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "queries/QueryConnection.h"

class IMxDBColumn;
class MxDataSpoolerForPeriodsAndEffort;

// A gear code: a record of the Gear table.
struct MxGearCodeId
{
    QString GearId;
    int MeshId = 0;
};

// The sums of one gear code in one period: 0 absolute effort, 1 relative
// effort, 2 duration (each once per sample), 3 individuals, 4 individuals
// of Length 0, 5 individuals with a Length, 6 weight (the catches raised by
// the catch fraction); and its mark.
class MxGearCodeAccountEntry
{
public:
    enum Mark : int { Plain = 0, Shaded = 1, Irregular = 2 };
    static constexpr int kSumCount = 7;

    std::array<double, kSumCount> Sums{};
    int Mark = Plain;
};

// A run of Data records with equal keys in the group fields.  Its own sums
// stay 0; the gear codes' sums are its entries, in the order of the codes.
class MxPeriodsAndEffortSummaryPeriod : public MxGearCodeAccountEntry
{
public:
    // Per group field: the date cut to the interval (as a date-time value,
    // Text empty) or the field's looked-up label.
    struct Key
    {
        double Value = 0;
        QString Text;
    };

    std::vector<Key> Keys;
    // The group fields' values of the period's first record (NaN for a
    // field that holds no number).
    std::vector<double> RawValues;
    std::vector<MxGearCodeAccountEntry> Entries;
    int FirstRecNo = 0;
    int LastRecNo = 0;
    int Position = 0;
    bool OutOfOrder = false;
};

using TEffortPeriods = std::vector<std::unique_ptr<MxPeriodsAndEffortSummaryPeriod>>;

// The effort summary as its spooler, provider and page see it.
class IMxPeriodsAndEffortSummary
{
public:
    virtual ~IMxPeriodsAndEffortSummary() = default;
    // The caption of sum I; empty when the sum cannot be shown.
    virtual QString GetVariableCaption(int index) const = 0;
    virtual int GetInterval() const = 0;
    virtual bool GetVariableEnabled(int index) const = 0;
    virtual const std::vector<MxGearCodeId>& GetGearCodes() const = 0;
    virtual TEffortPeriods& GetPeriods() = 0;
    virtual quint32 GetGroupFieldsMask() const = 0;
    // The I-th Data field of the mask in field order; nullptr when none.
    virtual IMxDBColumn* GetGroupField(int index) const = 0;
    virtual int GetGroupFieldCount() const = 0;
    virtual AMxDBManager* GetDBManager() const = 0;
    // The sum of the I-th set bit of the variables; 255 when none.
    virtual int GetEnabledVariable(int index) const = 0;
    virtual void SetGroupFieldsMask(quint32 mask) = 0;
    virtual void SetInterval(int interval) = 0;
    virtual void SetVariableEnabled(int index, bool enabled) = 0;
};

// Interval codes of the summary (the date part codes they show as).
namespace EffortInterval {
enum : int { Day = 0, Year = 6, Week = 7, Month = 8 };
}

// Whether the project has a Length column (the Length sums need one).
bool ProjectHasLength(const IMxDBTable* data);

// The interval a code acts as: week, month and year stand for themselves,
// any other code for a day.
int NormalizedEffortInterval(int interval);

// The date-time value of the first day of the interval that holds Date;
// any code other than week, month and year cuts to the day (the time of
// day dropped).
double CutDateToInterval(double date, int interval);

// Marks the gear codes of the periods from their absolute efforts E (sum 0
// rounded; a missing sum counts as 0): within a period, neighbouring gears
// alternate between plain and shaded where E changes, once a gear had
// effort; a gear without effort next to a period in which it has effort is
// irregular.
void MarkPeriods(TEffortPeriods& periods);

// The "Effort summary" node under the database: for the sampling records of
// the Data table (restricted by the connected query), the effort and catch
// of each gear code per period, a period being a run of records with equal
// group fields (the date first cut to a day, week, month or year).  Run
// fills it; the view shows it through MxLayoutTablePeriodsAndEffortProvider
// and repairs a gap by inserting an empty-catch record.
//
// The view's selected cell is kept here (as a grid column and row), so
// that the node's commands act on it whether the tree or the view has the
// focus.
class MxPeriodsAndEffortSummary : public MxQueryConnection, public IMxPeriodsAndEffortSummary
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 7000;

    // Pages: the connection's, then "Display".
    MxPeriodsAndEffortSummary();
    ~MxPeriodsAndEffortSummary() override;

    // Element is "perEff" (nullptr: a new summary).
    static MxPeriodsAndEffortSummary* Make(AMxDBManager* database, const XmlElement* element);

    // --- IMxPeriodsAndEffortSummary ---------------------------------------
    QString GetVariableCaption(int index) const override;
    int GetInterval() const override { return m_interval; }
    bool GetVariableEnabled(int index) const override;
    const std::vector<MxGearCodeId>& GetGearCodes() const override { return m_gearCodes; }
    TEffortPeriods& GetPeriods() override { return m_periods; }
    quint32 GetGroupFieldsMask() const override { return m_fields; }
    IMxDBColumn* GetGroupField(int index) const override;
    int GetGroupFieldCount() const override;
    AMxDBManager* GetDBManager() const override;
    int GetEnabledVariable(int index) const override;
    void SetGroupFieldsMask(quint32 mask) override { m_fields = mask; }
    void SetInterval(int interval) override { m_interval = interval; }
    void SetVariableEnabled(int index, bool enabled) override;

    std::vector<MxGearCodeId>& GearCodes() { return m_gearCodes; }
    const TEffortPeriods& Periods() const { return m_periods; }
    quint32 Variables() const { return m_variables; }
    // The sums shown, in index order: enabled with a caption.
    QList<int> ShownVariables() const;

    // Run: a walk over the Data table that collects the periods (not
    // silent, keeping the table's position), then Rebuilt.  A missing
    // effort ends the walk with the spooler's warning; the periods
    // collected so far stay.
    void Run();

    // --- the selected cell of the view ------------------------------------
    // (-1, -1) while none is.
    int SelectedCol() const { return m_selectedCol; }
    int SelectedRow() const { return m_selectedRow; }
    void SetSelectedCell(int col, int row);
    // The period and gear index a cell carries (gear -1: the period only;
    // period -1: nothing).
    struct CellData
    {
        int Period = -1;
        int Gear = -1;
    };
    CellData SelectedData() const;
    CellData DataAt(int col, int row) const;
    // The first cell after (Col, Row), the rest of that row first, whose
    // entry is shaded or irregular; false when none.
    bool FindNextIrregular(int col, int row, int& foundCol, int& foundRow) const;
    // Command 2010: selects the next irregular cell; false when none.
    bool SelectNextIrregular();
    // Command 6060: the Data table moves to the first record of the
    // selected cell's period; nothing without one.
    void GotoSelectedPeriod();
    // Command 6050's caption for the selected entry ("Insert "GN:20" into
    // data"); empty without an entry.
    QString InsertGearCaption() const;
    // Whether 6050 is offered: an irregular entry below row 1 is selected
    // and the interval is a day or a week.
    bool CanOfferInsertGear() const;
    // Command 6050: inserts after the period's last record a copy of it
    // with the entry's gear code and the record-level fields at their
    // defaults (an empty catch), adds it to the period, marks again, moves
    // the later record numbers and makes the new record current.
    void InsertGear(int period, int gear);

    // --- node ---------------------------------------------------------------
    IMxQueryManager* GetQueryManager() const override;
    int GetImageIndex() const override { return GetQuery() ? 26 : 25; }
    TView* CreateView() override;
    // 2010 (in front while an irregular cell follows the selection), 3070.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    // The connection's keys, then "Fields", "Variables" and "Interval";
    // an absent one reads 0, one that is no integer raises.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    // The view of the widget layer.
    using ViewFactory = std::function<TView*(MxPeriodsAndEffortSummary& summary)>;
    static void SetViewFactory(ViewFactory factory);

signals:
    // The periods changed (a run, an inserted record): the grid is built
    // again.
    void Rebuilt();
    // The node moved the selected cell.
    void SelectionMoved();

protected:
    void Initialize(const XmlElement* node) override;

private:
    IMxDBTable* DataTable() const;

    quint32 m_fields = 4;
    quint32 m_variables = 1;
    int m_interval = EffortInterval::Day;
    std::vector<MxGearCodeId> m_gearCodes;
    TEffortPeriods m_periods;
    int m_selectedCol = -1;
    int m_selectedRow = -1;
};
