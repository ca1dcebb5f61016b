// The data-entry form, offscreen on the Data table: appending and editing
// in place, carry-forward of the previous record, the checks while typing
// and their marks, Enter over the active fields, and the options round
// trip.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "project/DataSourceEntryOptions.h"
#include "project/ui/DataSourceEntryFrame.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// The grid's column keys.
constexpr int kEntryRecordKey = 2;
constexpr int kEntryNewKey = 3;
constexpr int kEntryInfoKey = 4;

// Row key of a field.
int EntryRow(int fieldNo)
{
    return fieldNo - 1;
}

// Counts the beeps of the form's checks while it lives.
struct ScopedBeepCounter
{
    ScopedBeepCounter() { TDBTableEntryStringGrid::SetBeep([this] { ++beeps; }); }
    ~ScopedBeepCounter() { TDBTableEntryStringGrid::SetBeep({}); }
    int beeps = 0;
};

// Types Text into the field's row as a user would, then leaves the cell
// (the editor's text is applied); answers whether the grid let it go.
bool TypeInto(TfrmDataSourceEntry& form, int fieldNo, const QString& text)
{
    TDBTableEntryStringGrid* grid = form.Grid();
    grid->SetCurrentRowKey(EntryRow(fieldNo));
    EXPECT_EQ(grid->CurrentRowKey(), EntryRow(fieldNo));
    EXPECT_EQ(grid->ActiveEditor(), static_cast<QWidget*>(grid->EditLine()));
    grid->EditLine()->setText(text);
    return grid->ApplyEdit();
}

// Types Keys into the empty masked editor of the field's row as a user
// would and answers what the editor shows.
QString TypeKeys(TfrmDataSourceEntry& form, int fieldNo, const char* keys)
{
    TDBTableEntryStringGrid* grid = form.Grid();
    grid->SetCurrentRowKey(EntryRow(fieldNo));
    QLineEdit* edit = grid->EditLine();
    EXPECT_EQ(grid->ActiveEditor(), static_cast<QWidget*>(edit));
    edit->clear();
    // After the mask, where a click into the cell's blank part puts the
    // cursor: the keys fill the mask from its start.
    edit->setCursorPosition(static_cast<int>(edit->displayText().size()));
    QTest::keyClicks(edit, QString::fromLatin1(keys));
    return edit->displayText();
}

QString StoredText(MxDBTable& table, int recNo, int fieldNo)
{
    QString text;
    table.GetDataset()->ReadAsCurrent(recNo - 1, [&] { text = table.ColumnAt(fieldNo - 1)->GetEditText(); });
    return text;
}

// A new project whose Species table holds perch (code 5, a = 0.01 and
// b = 3 for lengths in cm and weights in g), and Data records of perch.
MxDBTable* EntryProject(ProjectFixture& f, int records)
{
    f.NewProject();
    // Numbers as a user types them: with the locale's decimal separator.
    const auto typed = [](QString number) {
        return number.replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
    };
    AppendRecord(*f.Table("Species"), {"5", "Perca fluviatilis", "", typed("0.01"), "3"});
    MxDBTable* data = f.Table("Data");
    QList<QStringList> rows;
    for (int i = 1; i <= records; ++i)
        rows.append({"5", "1", QString::number(100 + i), i == records ? typed("12.34") : "10"});
    AppendRecords(*data, {"Species", "Number", "Length", "Weight"}, rows);
    return data;
}

}  // namespace

TEST(EntryForm, AppendsAtTheEndAndEditsInPlaceElsewhere)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    {
        // An empty table: the first record gets number 1.
        f.NewProject();
        TfrmDataSourceEntry form(nullptr, *f.Table("Data"));
        EXPECT_TRUE(form.Appending());
        EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, 0), "1");
        f.session->ReleaseProject();
    }
    MxDBTable* data = EntryProject(f, 12);
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    TDBTableEntryStringGrid* grid = form.Grid();
    const auto title = [&](int key) { return grid->Cells(grid->ColOfKey(key), 0); };
    EXPECT_TRUE(form.Appending());
    EXPECT_EQ(grid->GetCellText(kEntryNewKey, 0), "13");
    EXPECT_EQ(grid->GetCellText(kEntryRecordKey, 0), "12");
    EXPECT_EQ(title(kEntryRecordKey), "Previous record");
    EXPECT_EQ(form.AppendButton()->text(), "Append record");
    EXPECT_EQ(form.NavigatorButton(3)->toolTip(), "Last record (new record)");

    form.First();
    EXPECT_FALSE(form.Appending());
    EXPECT_EQ(grid->ColOfKey(kEntryNewKey), -1);
    EXPECT_EQ(grid->CurrentColKey(), kEntryRecordKey);
    EXPECT_EQ(title(kEntryRecordKey), "Current record");
    EXPECT_EQ(grid->GetCellText(kEntryRecordKey, 0), "1");
    EXPECT_EQ(form.AppendButton()->text(), "Apply record");
    // Moving onto the last record edits it; only Last (or Next past it)
    // appends.
    data->GetDataset()->MoveTo(12);
    EXPECT_FALSE(form.Appending());
    form.Next();
    EXPECT_TRUE(form.Appending());
    form.First();
    form.Last();
    EXPECT_TRUE(form.Appending());
    EXPECT_EQ(form.AppendButton()->text(), "Append record");
}

TEST(EntryForm, StoringCarriesForwardAndKeepsTheStoredDigits)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable* data = EntryProject(f, 12);
    const int lengthNo = data->PredefinedFieldNo(dfLength);
    const int weightNo = data->PredefinedFieldNo(dfWeight);
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    // Weight shows one decimal but stores two.
    EXPECT_EQ(form.Grid()->GetCellText(kEntryRecordKey, EntryRow(weightNo)), "12.3");

    ASSERT_TRUE(TypeInto(form, lengthNo, "150"));
    form.btnAppendRecordClick();
    ASSERT_EQ(data->GetDataset()->RecordCount(), 13);
    EXPECT_EQ(StoredText(*data, 13, lengthNo), "150");
    EXPECT_EQ(StoredText(*data, 13, weightNo), "12.34");
    EXPECT_EQ(StoredText(*data, 13, dfSpecies), "5");
    // Still appending, the next number offered, the typed cell emptied.
    EXPECT_TRUE(form.Appending());
    EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, 0), "14");
    EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "");

    // Applying record 12 untouched keeps its weight and moves on.
    data->GetDataset()->MoveTo(12);
    ASSERT_FALSE(form.Appending());
    ASSERT_TRUE(TypeInto(form, lengthNo, "140"));
    form.btnAppendRecordClick();
    EXPECT_EQ(StoredText(*data, 12, lengthNo), "140");
    EXPECT_EQ(StoredText(*data, 12, weightNo), "12.34");
    EXPECT_EQ(data->GetDataset()->RecNo(), 13);
    EXPECT_EQ(data->GetDataset()->RecordCount(), 13);
}

TEST(EntryForm, LengthWeightWarningIsRedAndBeepsOnce)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedBeepCounter beep;
    ProjectFixture f;
    MxDBTable* data = EntryProject(f, 3);
    AppendRecords(*data, {"Species", "Number", "Length", "Weight"}, {{"5", "1", "100", "10"}});
    DataSourceEntryOptions* options = f.Project()->GetEntryOptions();
    options->SetLengthWeightControl(true);
    options->SetObservedExpectedPercentLimit(20);
    const int lengthNo = data->PredefinedFieldNo(dfLength);
    const int weightNo = data->PredefinedFieldNo(dfWeight);
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    TDBTableEntryStringGrid* grid = form.Grid();
    EXPECT_EQ(grid->GetCellText(kEntryInfoKey, EntryRow(lengthNo)), "");

    // Weight 10 g expects (10 / 0.01)^(1/3) = 10 cm = 100 mm; 130 mm
    // deviates 30 %.  The weight against 0.01 x 13^3 = 21.97 g deviates
    // 100 x 11.97 / 21.97 = 54 % (both by hand).
    EXPECT_TRUE(TypeInto(form, lengthNo, "130"));
    EXPECT_EQ(grid->GetCellText(kEntryInfoKey, EntryRow(lengthNo)), "Warning: Dev: 30%, Exp: 100.000");
    EXPECT_EQ(grid->GetCellText(kEntryInfoKey, EntryRow(weightNo)), "Warning: Dev: 54%, Exp: 21.970");
    EXPECT_EQ(grid->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "130");
    EXPECT_EQ(beep.beeps, 1);
    QFont font;
    QColor colour = Qt::black;
    grid->SetCellFont(kEntryInfoKey, EntryRow(lengthNo), font, colour);
    EXPECT_EQ(colour, QColor(Qt::red));
    // The species row explains its code and is no warning.
    colour = Qt::black;
    EXPECT_EQ(grid->GetCellText(kEntryInfoKey, EntryRow(dfSpecies)), "Perca fluviatilis");
    grid->SetCellFont(kEntryInfoKey, EntryRow(dfSpecies), font, colour);
    EXPECT_EQ(colour, QColor(Qt::black));

    // With Info/validation off no column explains and nothing is checked.
    options->SetInfoValidation(false);
    TfrmDataSourceEntry plain(nullptr, *data);
    EXPECT_EQ(plain.Grid()->ColOfKey(kEntryInfoKey), -1);
    bool freeText = false;
    EXPECT_FALSE(plain.Grid()->HasDropList(kEntryNewKey, EntryRow(dfSpecies), freeText));
}

TEST(EntryForm, BadDateKeepsTheEditorAndEnterSkipsInactiveFields)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ScopedBeepCounter beep;
    ProjectFixture f;
    MxDBTable* data = EntryProject(f, 2);
    // Station (field 3) is no active entry field.
    data->SetEntriesMask(data->GetEntriesMask() & ~(qint64(1) << dfStation));
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    TDBTableEntryStringGrid* grid = form.Grid();
    EXPECT_EQ(grid->CurrentRowKey(), EntryRow(dfDate));

    EXPECT_FALSE(TypeInto(form, dfDate, "31/31/2020"));
    EXPECT_EQ(grid->GetCellText(kEntryInfoKey, EntryRow(dfDate)), "Warning: Invalid date");
    grid->SelectNextRow(true);
    EXPECT_EQ(grid->CurrentRowKey(), EntryRow(dfDate));
    EXPECT_EQ(beep.beeps, 2);

    EXPECT_TRUE(TypeInto(form, dfDate, "05/31/2020"));
    grid->Advance();
    EXPECT_EQ(grid->CurrentRowKey(), EntryRow(dfSpecies));
    EXPECT_TRUE(grid->IsRowVisible(EntryRow(dfStation)));
}

TEST(EntryForm, OptionsKeepTypedValuesAndARefusedStoreKeepsThemToo)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ProjectFixture f;
    MxDBTable* data = EntryProject(f, 2);
    const int lengthNo = data->PredefinedFieldNo(dfLength);
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    ASSERT_TRUE(TypeInto(form, lengthNo, "150"));
    Messages().expectDialog(QDialog::Accepted);
    form.btnOptionsClick();
    EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "150");
    EXPECT_TRUE(form.KeptValues().isEmpty());

    data->GetDataset()->ReadOnly = true;
    Messages().expect(MsgAnswer::Ok);
    form.btnAppendRecordClick();
    EXPECT_EQ(Messages().askedTexts(), QStringList({"Cannot modify a read-only dataset"}));
    EXPECT_EQ(data->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "150");
}

// While the form is open its reads show values, not the red code; the
// user's setting stays on (the grid behind the form keeps drawing "NA")
// and the reads mark again after the form, also when it fails.
TEST(EntryForm, MarkRedCodeIsOffWhileTheFormIsOpenAndBackAfter)
{
    ProjectFixture f;
    f.NewProject();
    MxDBTable* data = f.Table("Data");
    AMxProjectProperties* properties = f.Project()->GetProperties();
    properties->SetMarkRedCode(true);
    const TTableDialogs saved = MxDBTable::Dialogs();
    bool seenOff = false;
    bool settingKept = false;
    MxDBTable::Dialogs().DataEntry = [&](MxDBTable&) {
        seenOff = properties->RedCodeMarksSuspended();
        settingKept = properties->GetMarkRedCode();
        throw MxException(QStringLiteral("form failed"));
    };
    EXPECT_THROW(data->ShowDataEntry(), MxException);
    MxDBTable::Dialogs() = saved;
    EXPECT_TRUE(seenOff);
    EXPECT_TRUE(settingKept);
    EXPECT_TRUE(properties->GetMarkRedCode());
    EXPECT_FALSE(properties->RedCodeMarksSuspended());
}

// A date typed key by key into the Date row's mask, under C (a fresh
// Debian root shell), en_US and de_DE: the mask and the check share the
// locale's one date format, and the same date is stored under all three.
// Under C the mask used to be eleven digits without separators, and under
// de_DE it put '/' between the digits: every typed date was refused as
// "Invalid date".
TEST(EntryForm, TypedDateIsStoredUnderEveryLocale)
{
    const struct
    {
        const char* locale;
        const char* keys;  // 15 June 2008 in the locale's order
        const char* shown;
    } cases[] = {{"C", "15062008", "15/06/2008"}, {"en_US", "06152008", "06/15/2008"},
                 {"de_DE", "15062008", "15.06.2008"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocaleSettings pin{QString::fromLatin1(c.locale)};
        ProjectFixture f;
        MxDBTable* data = EntryProject(f, 2);
        TfrmDataSourceEntry form(nullptr, *data);
        form.show();
        EXPECT_EQ(TypeKeys(form, dfDate, c.keys), c.shown);
        KeepPicture(form.grab(), QStringLiteral("entry_form_date_%1.png").arg(QString::fromLatin1(c.locale)));
        ASSERT_TRUE(form.Grid()->ApplyEdit()) << form.Grid()->EditLine()->text().toStdString();
        form.btnAppendRecordClick();
        ASSERT_EQ(data->GetDataset()->RecordCount(), 3);
        data->GetDataset()->SetRecNo(3);
        EXPECT_EQ(data->GetDataset()->GetValue(dfDate).toDate(), QDate(2008, 6, 15));
    }
}

// A '.' typed as the decimal mark on a German desktop was dropped while
// typing, and 3.5 was stored as 35.  Either mark is taken as the
// desktop's separator; another character the field cannot take is
// refused with a word at the cell.
TEST(EntryForm, TypedDecimalMarkIsNeverDropped)
{
    for (const char* locale : {"C", "en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        const QString sep = LocaleSettings::current().decimalSeparator;
        ProjectFixture f;
        MxDBTable* data = EntryProject(f, 2);
        TfrmDataSourceEntry form(nullptr, *data);
        form.show();
        EXPECT_EQ(TypeKeys(form, dfLength, "3,5"), "3" + sep + "5");
        QToolTip::hideText();
        EXPECT_EQ(TypeKeys(form, dfLength, "4x"), "4");
        EXPECT_EQ(QToolTip::text(), "'x' cannot be typed in this cell");
        QToolTip::hideText();
        EXPECT_EQ(TypeKeys(form, dfLength, "3.5"), "3" + sep + "5");
        ASSERT_TRUE(form.Grid()->ApplyEdit());
        form.btnAppendRecordClick();
        ASSERT_EQ(data->GetDataset()->RecordCount(), 3);
        EXPECT_EQ(StoredText(*data, 3, dfLength), "3" + sep + "5");
    }
}

// A time column's mask has room for a two-digit hour and, in en_US, the
// AM/PM letters: a typed time is stored as typed.
TEST(EntryForm, TypedTimeIsStoredUnderEveryLocale)
{
    const struct
    {
        const char* locale;
        const char* keys;  // 22:45 in the locale's short time format
        const char* shown;
    } cases[] = {{"C", "224500", "22:45:00"}, {"en_US", "1045PM", "10:45 PM"}, {"de_DE", "2245", "22:45"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocaleSettings pin{QString::fromLatin1(c.locale)};
        ProjectFixture f;
        MxDBTable* data = EntryProject(f, 2);
        const int fieldNo = AddStoredColumn(*data, "Time", ftTime)->GetField();
        TfrmDataSourceEntry form(nullptr, *data);
        form.show();
        EXPECT_EQ(TypeKeys(form, fieldNo, c.keys), c.shown);
        ASSERT_TRUE(form.Grid()->ApplyEdit()) << form.Grid()->EditLine()->text().toStdString();
        form.btnAppendRecordClick();
        ASSERT_EQ(data->GetDataset()->RecordCount(), 3);
        data->GetDataset()->SetRecNo(3);
        EXPECT_EQ(data->GetDataset()->GetValue(fieldNo).toTime(), QTime(22, 45));
    }
}

// Append record with a refused date (month 13 in en_US) stops with the
// refusal's message and keeps every typed value; the old form stored the
// record with the previous record's date and said nothing.
TEST(EntryForm, RefusedValueStopsAppendAndKeepsTheTypedValues)
{
    ScopedLocaleSettings pin{"en_US"};
    ProjectFixture f;
    MxDBTable* data = EntryProject(f, 2);
    const int lengthNo = data->PredefinedFieldNo(dfLength);
    TfrmDataSourceEntry form(nullptr, *data);
    form.show();
    ASSERT_TRUE(TypeInto(form, lengthNo, "150"));
    EXPECT_FALSE(TypeInto(form, dfDate, "13/45/2008"));
    Messages().expect(MsgAnswer::Ok);
    form.btnAppendRecordClick();
    EXPECT_EQ(Messages().askedTexts(), QStringList{"Date: Invalid date"});
    EXPECT_EQ(data->GetDataset()->RecordCount(), 2);
    EXPECT_EQ(form.Grid()->CurrentRowKey(), EntryRow(dfDate));
    EXPECT_EQ(form.Grid()->EditLine()->text(), "13/45/2008");
    EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "150");

    // Applying to a record in place stops the same way: the record keeps
    // every stored value.
    form.First();
    ASSERT_EQ(form.AppendButton()->text(), "Apply record");
    const QString date = StoredText(*data, 1, dfDate);
    ASSERT_TRUE(TypeInto(form, lengthNo, "150"));
    EXPECT_FALSE(TypeInto(form, dfDate, "13/45/2008"));
    Messages().expect(MsgAnswer::Ok);
    form.btnAppendRecordClick();
    EXPECT_EQ(Messages().askedTexts(), (QStringList{"Date: Invalid date", "Date: Invalid date"}));
    EXPECT_EQ(StoredText(*data, 1, lengthNo), "101");
    EXPECT_EQ(StoredText(*data, 1, dfDate), date);
    EXPECT_EQ(form.Grid()->EditLine()->text(), "13/45/2008");
    EXPECT_EQ(form.Grid()->GetCellText(kEntryRecordKey, EntryRow(lengthNo)), "150");
}

// OK with a value typed for the new record asks before closing: Yes
// appends it as Append does, No drops it, Cancel keeps the form open with
// the value.  Without a typed value OK asks nothing.
TEST(EntryForm, OkWithTypedValuesAsksWhetherToAppendThem)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    const QString question =
        "The values typed for the new record have not been appended.\r\nAppend them now?";
    struct Case
    {
        MsgAnswer answer;
        bool closes;
        int records;  // afterwards
    };
    for (const Case c : {Case{MsgAnswer::Cancel, false, 2}, Case{MsgAnswer::No, true, 2},
                         Case{MsgAnswer::Yes, true, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ProjectFixture f;
        MxDBTable* data = EntryProject(f, 2);
        const int lengthNo = data->PredefinedFieldNo(dfLength);
        TfrmDataSourceEntry form(nullptr, *data);
        form.show();
        form.Check();  // nothing typed: no question
        EXPECT_TRUE(Messages().asked().isEmpty());
        // Typed and still in the editor.
        form.Grid()->SetCurrentRowKey(EntryRow(lengthNo));
        form.Grid()->EditLine()->setText("150");
        Messages().expect(c.answer);
        bool closes = true;
        try {
            form.Check();
        } catch (const EAbort&) {
            closes = false;
        }
        EXPECT_EQ(Messages().askedTexts(), QStringList{question});
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(data->GetDataset()->RecordCount(), c.records);
        if (c.answer == MsgAnswer::Yes) {
            EXPECT_EQ(StoredText(*data, 3, lengthNo), "150");
        }
        if (c.answer == MsgAnswer::Cancel) {
            EXPECT_EQ(form.Grid()->GetCellText(kEntryNewKey, EntryRow(lengthNo)), "150");
        }
        Messages().clearAsked();
    }
}
