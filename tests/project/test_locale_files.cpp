// Project files under the users' locales: every real is written with '.'
// whatever the process locale, so a project saved on a desktop with a
// decimal comma reads back anywhere; files that earlier versions wrote with
// ',' in real attributes open with their values.

#include <functional>

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "analyses/VBGFPar.h"
#include "analyses/VariableRange.h"
#include "charts/trends/SeriesRegion.h"
#include "core/base/LocaleSettings.h"
#include "core/store/Units.h"
#include "core/text/DateTime.h"
#include "project/DBColumn.h"
#include "project/DataSourceTable.h"
#include "project/TextImportWizardProvider.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/ProcessLocale.h"

namespace {

// The attributes of a saved text that hold a decimal comma, e.g.
// con="1,0000000000000000".
QStringList CommaReals(const QString& xml)
{
    static const QRegularExpression real(QStringLiteral(R"re(\b([A-Za-z]+\d*)="-?\d+,\d+")re"));
    QStringList found;
    for (auto it = real.globalMatch(xml); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

MxDBColumn* ColumnOf(MxDBTable& table, const char* caption)
{
    return static_cast<MxDBColumn*>(table.FindColumnByCaption(QString::fromLatin1(caption)));
}

QString FirstRecordText(MxDBTable& table, const char* caption)
{
    QString text;
    table.GetDataset()->ReadAsCurrent(0, [&] { text = ColumnOf(table, caption)->GetEditText(); });
    return text;
}

// Perch in Species and one Data record of it, Length 12.5 and Weight 20.3,
// typed in the locale's form.
MxDBTable* OnePerch(ProjectFixture& f)
{
    f.NewProject();
    const auto typed = [](QString number) {
        return number.replace(QLatin1Char('.'), LocaleSettings::current().decimalSeparator);
    };
    AppendRecord(*f.Table("Species"), {"5", "Perca fluviatilis", "", typed("0.01"), "3"});
    MxDBTable* data = f.Table("Data");
    AppendRecords(*data, {"Species", "Number", "Length", "Weight"}, {{"5", "1", typed("12.5"), typed("20.3")}});
    return data;
}

// Opens the saved project under each locale and checks it there.
void ReadUnderEveryLocale(ProjectFixture& f, const std::string& written,
                          const std::function<void(ProjectFixture&)>& check)
{
    for (const char* reader : {"C", "en_US", "de_DE"}) {
        SCOPED_TRACE(written + " read under " + reader);
        ScopedLocaleSettings pin{QString::fromLatin1(reader)};
        f.Reopen(f.path("Lake.mx2"));
        ASSERT_TRUE(f.session->IsOpen());
        check(f);
    }
}

// Writes unknown values into the Data table's columns of a project file,
// by field name, as an earlier version wrote them.
void WriteUnknownValues(const QString& path, const QMap<QString, QString>& values)
{
    EditProjectFile(path, [&](XmlElement& r) {
        XmlElement& data = *TableElement(r, QStringLiteral("Data"));
        for (const auto& column : data.childrenNamed(QStringLiteral("DBColumn"))) {
            const QString name = column->attribute(QStringLiteral("Nam"));
            if (values.contains(name))
                column->setAttribute(QStringLiteral("dev"), values.value(name));
        }
    });
}

}  // namespace

TEST(LocaleFiles, ProjectSavedUnderADecimalCommaReadsBackUnderC)
{
    ProjectFixture f;
    {
        ScopedProcessLocale german("de_DE.UTF-8");
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        MxDBTable* data = OnePerch(f);
        ColumnOf(*data, "Duration")->SetConversion(0.25);
        ColumnOf(*data, "Length")->GetUnits().push_back(std::make_unique<TUnit>(nullptr, QStringLiteral("span"), 0.3937));
        auto* source = dynamic_cast<MxDataSourceTable*>(data);
        ASSERT_NE(source, nullptr);
        source->SetEffortStdValue(1, 12.75);
        source->SetEffortStdValue(2, 0.5);
        source->SetEffortStdValue(3, 2.125);
        f.Project()->GetProperties()->SetShadowPercent(12.5);
        ASSERT_TRUE(f.session->SaveProjectFile());
    }
    const QString saved = QString::fromUtf8(ReadAll(f.path("Lake.mx2")));
    EXPECT_EQ(CommaReals(saved), QStringList());
    EXPECT_TRUE(saved.contains(QStringLiteral(R"(con="0.2500000000000000")")));

    ScopedLocaleSettings pin(QStringLiteral("C"));
    f.Reopen(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    MxDBTable& data = *f.Table("Data");
    EXPECT_EQ(FirstRecordText(data, "Length"), "12.5");
    EXPECT_EQ(FirstRecordText(data, "Weight"), "20.3");
    EXPECT_EQ(ColumnOf(data, "Length")->GetConversion(), 1.0);
    EXPECT_EQ(ColumnOf(data, "Duration")->GetConversion(), 0.25);
    const TUnit* span = FindUnit(ColumnOf(data, "Length")->GetUnits(), QStringLiteral("span"));
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->Factor, 0.3937);
    auto& source = dynamic_cast<MxDataSourceTable&>(data);
    EXPECT_EQ(source.GetEffortStdValue(1), 12.75);
    EXPECT_EQ(source.GetEffortStdValue(2), 0.5);
    EXPECT_EQ(source.GetEffortStdValue(3), 2.125);
    EXPECT_EQ(f.Project()->GetProperties()->GetShadowPercent(), 12.5);
}

// The real attributes of the analyses' and charts' objects: written under
// de_DE, no ',' in them, read back under C with the same values.
TEST(LocaleFiles, RealAttributesOfEveryKindRoundTrip)
{
    ProjectFixture f;
    MxDBTable* data = OnePerch(f);
    XmlElement growth(QStringLiteral("VBGF"));
    XmlElement region(QStringLiteral("Region"));
    XmlElement range(QStringLiteral("Range"));
    XmlElement validation(QStringLiteral("Query"));
    {
        ScopedProcessLocale german("de_DE.UTF-8");
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        MxVBGFPar parameters;
        parameters.Loo = 45.25;
        parameters.K = 0.375;
        parameters.SS = 1.5;
        parameters.SL = 10.125;
        parameters.C = 0.5;
        parameters.WP = 0.25;
        parameters.t0 = -0.625;
        WriteGrowthParameters(parameters, growth);
        auto bounds = MxSeriesRegion::Create(nullptr);
        bounds->SetXFrom(10.5);
        bounds->SetXTo(20.25);
        bounds->SetYFrom(-1.5);
        bounds->SetYTo(0.125);
        bounds->Save(region);
        MxVariableRange variable(nullptr);
        variable.SetMinValue(2.5);
        variable.SetMaxValue(7.75);
        variable.Save(range);
        MxValidationQuery* query = MakeQuery(f, data);
        query->SetLengthDev(12.5);
        query->Save(validation);
    }
    for (const XmlElement* element : {&growth, &region, &range, &validation})
        for (const auto& [name, value] : element->attributes())
            EXPECT_FALSE(value.contains(QLatin1Char(','))) << name.toStdString() << "=" << value.toStdString();

    ScopedLocaleSettings pin(QStringLiteral("C"));
    MxVBGFPar parameters;
    ReadGrowthParameters(parameters, growth);
    EXPECT_EQ(parameters.Loo, 45.25);
    EXPECT_EQ(parameters.K, 0.375);
    EXPECT_EQ(parameters.SS, 1.5);
    EXPECT_EQ(parameters.SL, 10.125);
    EXPECT_EQ(parameters.C, 0.5);
    EXPECT_EQ(parameters.WP, 0.25);
    EXPECT_EQ(parameters.t0, -0.625);
    auto bounds = MxSeriesRegion::Create(nullptr, &region);
    EXPECT_EQ(bounds->GetXFrom(), 10.5);
    EXPECT_EQ(bounds->GetXTo(), 20.25);
    EXPECT_EQ(bounds->GetYFrom(), -1.5);
    EXPECT_EQ(bounds->GetYTo(), 0.125);
    const MxVariableRange variable(nullptr, &range);
    EXPECT_EQ(variable.GetMinValue(), 2.5);
    EXPECT_EQ(variable.GetMaxValue(), 7.75);
    MxValidationQuery* query = MakeQuery(f, data);
    query->Open(validation);
    EXPECT_EQ(query->GetLengthDev(), 12.5);
}

// A file written by an earlier version on a desktop with a decimal comma:
// its reals open with their values, never as 0, and the next edit keeps
// them.
TEST(LocaleFiles, AFileWithDecimalCommasOpensWithItsValues)
{
    ProjectFixture f;
    OnePerch(f);
    ASSERT_TRUE(f.session->SaveProjectFile());
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& r) {
        r.firstChild(QStringLiteral("Project"))->setAttribute(QStringLiteral("sesh"), QStringLiteral("10,0000"));
        XmlElement& data = *TableElement(r, QStringLiteral("Data"));
        data.setAttribute(QStringLiteral("EffStdVal1"), QStringLiteral("100,0000"));
        data.setAttribute(QStringLiteral("EffStdVal2"), QStringLiteral("2,5000"));
        for (const auto& column : data.childrenNamed(QStringLiteral("DBColumn")))
            column->setAttribute(QStringLiteral("con"), QStringLiteral("1,0000000000000000"));
    });
    ASSERT_EQ(CommaReals(QString::fromUtf8(ReadAll(f.path("Lake.mx2")))).size() >= 4, true);
    for (const char* locale : {"C", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pin{QString::fromLatin1(locale)};
        f.Reopen(f.path("Lake.mx2"));
        ASSERT_TRUE(f.session->IsOpen());
        MxDBTable& data = *f.Table("Data");
        const QString sep = LocaleSettings::current().decimalSeparator;
        EXPECT_EQ(ColumnOf(data, "Weight")->GetConversion(), 1.0);
        EXPECT_EQ(FirstRecordText(data, "Length"), "12" + sep + "5");
        EXPECT_EQ(FirstRecordText(data, "Weight"), "20" + sep + "3");
        auto& source = dynamic_cast<MxDataSourceTable&>(data);
        EXPECT_EQ(source.GetEffortStdValue(1), 100.0);
        EXPECT_EQ(source.GetEffortStdValue(2), 2.5);
        EXPECT_EQ(f.Project()->GetProperties()->GetShadowPercent(), 10.0);
    }
    // Saved again, the file holds '.'.
    ASSERT_TRUE(f.session->SaveProjectFile());
    EXPECT_EQ(CommaReals(QString::fromUtf8(ReadAll(f.path("Lake.mx2")))), QStringList());
}

// A column's unknown value ("Default empty / unknown") was written as the
// user typed it, "-9,5" under de_DE, and read with the reader's separator,
// so under C the mark became 0 for the effort's raising and the catch walk.
// Written with '.', it reads back as -9.5 under every locale, in the
// desktop's form for the page; a file of an earlier version holding
// "-9,5" opens with the same value.
TEST(LocaleFiles, AColumnsUnknownValueKeepsItsValueUnderEveryLocale)
{
    const char* const locales[] = {"C", "en_US", "de_DE"};
    const auto unknownOfWeight = [](ProjectFixture& f) {
        MxDBTable& data = *f.Table("Data");
        const QString sep = LocaleSettings::current().decimalSeparator;
        MxDBColumn* weight = ColumnOf(data, "Weight");
        EXPECT_EQ(weight->GetDefaultValue(), "-9" + sep + "5");
        EXPECT_EQ(UnknownValueNumber(*weight), -9.5);
    };
    for (const char* writer : locales) {
        ProjectFixture f;
        {
            ScopedLocaleSettings pin{QString::fromLatin1(writer)};
            MxDBTable* data = OnePerch(f);
            const QString typed = "-9" + QString(LocaleSettings::current().decimalSeparator) + "5";
            ColumnOf(*data, "Weight")->SetDefaultValue(typed);
            ColumnOf(*data, "Station")->SetDefaultValue(QStringLiteral("-99"));
            ASSERT_TRUE(f.session->SaveProjectFile());
        }
        const QString saved = QString::fromUtf8(ReadAll(f.path("Lake.mx2")));
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(dev="-9.5")"))) << writer;
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(dev="-99")"))) << writer;
        EXPECT_EQ(CommaReals(saved), QStringList()) << writer;
        ReadUnderEveryLocale(f, writer, unknownOfWeight);
    }

    ProjectFixture f;
    OnePerch(f);
    ASSERT_TRUE(f.session->SaveProjectFile());
    f.session->ReleaseProject();
    WriteUnknownValues(f.path("Lake.mx2"), {{"Weight", "-9,5"}});
    ReadUnderEveryLocale(f, "-9,5", unknownOfWeight);
}

// A date or time column's unknown value was written as the writer's
// desktop showed it (dev="15.06.2008") and lost under another desktop:
// en_US read no date in it.  It is written in one form, yyyy-MM-dd and
// HH:mm:ss, and reads back under every locale as the same date and time in
// the reader's form; a file of an earlier version, written in its
// writer's form, opens with the same values.
TEST(LocaleFiles, AColumnsUnknownDateAndTimeKeepTheirValuesUnderEveryLocale)
{
    const char* const locales[] = {"C", "en_US", "de_DE"};
    const DateTimeValue day = EncodeDate(2008, 6, 15);
    const DateTimeValue quarterToEleven = 22.75 / 24;
    const auto unknownValues = [&](ProjectFixture& f) {
        MxDBTable& data = *f.Table("Data");
        EXPECT_EQ(ColumnOf(data, "Date")->GetDefaultValue(), ShortDateText(day));
        EXPECT_EQ(ColumnOf(data, "Seen")->GetDefaultValue(), LongTimeText(quarterToEleven));
    };
    const auto writeProject = [&](ProjectFixture& f) {
        MxDBTable* data = OnePerch(f);
        AddStoredColumn(*data, "Seen", ftTime);
        ColumnOf(*data, "Date")->SetDefaultValue(ShortDateText(day));
        ColumnOf(*data, "Seen")->SetDefaultValue(LongTimeText(quarterToEleven));
        ASSERT_TRUE(f.session->SaveProjectFile());
    };
    for (const char* writer : locales) {
        ProjectFixture f;
        {
            ScopedLocaleSettings pin{QString::fromLatin1(writer)};
            writeProject(f);
        }
        const QString saved = QString::fromUtf8(ReadAll(f.path("Lake.mx2")));
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(dev="2008-06-15")"))) << writer;
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(dev="22:45:00")"))) << writer;
        ReadUnderEveryLocale(f, writer, unknownValues);
    }

    // Files of an earlier version: the date as its writer's desktop showed
    // it, under de_DE and en_US.
    for (const char* written : {"15.06.2008", "6/15/2008"}) {
        ProjectFixture f;
        writeProject(f);
        f.session->ReleaseProject();
        WriteUnknownValues(f.path("Lake.mx2"), {{"Date", written}, {"Seen", "10:45:00 PM"}});
        ReadUnderEveryLocale(f, written, unknownValues);
    }
}

// The defaults typed into the import's mapping are kept with the table as
// the column's unknown values are: a date as yyyy-MM-dd and a number with
// '.', read back in the reader's form, so that the next import under
// another desktop still reads them (it refused every record).
TEST(LocaleFiles, AnImportsTypedDefaultsKeepTheirValuesUnderEveryLocale)
{
    const DateTimeValue day = EncodeDate(2008, 6, 15);
    const auto entryOf = [](MxDBTable& data, const char* caption) {
        return data.FindColumnByCaption(QString::fromLatin1(caption))->GetField() - 2;
    };
    for (const char* writer : {"C", "en_US", "de_DE"}) {
        ProjectFixture f;
        {
            ScopedLocaleSettings pin{QString::fromLatin1(writer)};
            MxDBTable& data = *OnePerch(f);
            MxTextImportWizardProvider& p = data.TextImport();
            p.SetEntryDefault(entryOf(data, "Date"), ShortDateText(day));
            p.SetEntryDefault(entryOf(data, "Weight"), "20" + QString(LocaleSettings::current().decimalSeparator) + "3");
            ASSERT_TRUE(f.session->SaveProjectFile());
        }
        const QString saved = QString::fromUtf8(ReadAll(f.path("Lake.mx2")));
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(defval="2008-06-15")"))) << writer;
        EXPECT_TRUE(saved.contains(QStringLiteral(R"(defval="20.3")"))) << writer;
        ReadUnderEveryLocale(f, writer, [&](ProjectFixture& reopened) {
            MxDBTable& data = *reopened.Table("Data");
            const QList<FieldMapEntry>& map = data.TextImport().GetFieldMap();
            EXPECT_EQ(map.at(entryOf(data, "Date")).DefaultValue, ShortDateText(day));
            EXPECT_EQ(map.at(entryOf(data, "Weight")).DefaultValue,
                      "20" + QString(LocaleSettings::current().decimalSeparator) + "3");
        });
    }
}
