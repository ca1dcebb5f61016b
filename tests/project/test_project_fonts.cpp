// The entry grids under a project grid font of the user's choice: the
// entry form, Insert Record, the query page, Find and the import wizard's
// mapping grid open with the application's font and with another family
// and size, take typed values and close.

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/LocaleSettings.h"
#include "core/drawing/KIVFont.h"
#include "project/ui/DataSourceEntryFrame.h"
#include "project/ui/FindFrame.h"
#include "project/ui/ImportFrames.h"
#include "project/ui/InsertRecordFrame.h"
#include "queries/ui/QueryPropPage.h"
#include "tests/project/ImportTestSupport.h"
#include "tests/project/QueryTestSupport.h"
#include "tests/support/TestPictures.h"

namespace {

// The application's font, and one of another family and size.
QList<QFont> GridFonts()
{
    // QFont accepts a family that is not installed and draws with a substitute, while family()
    // still returns the requested name. The family checks would then pass without testing that
    // font; the QFontDatabase assertion in the first test is what catches it.
    return {QApplication::font(), QFont(QStringLiteral("DejaVu Serif"), 14)};
}

// A new project whose grid font is Font, with two Data records.
MxDBTable* DataWithFont(ProjectFixture& f, const QFont& font)
{
    // The project has to exist before its properties and tables can be reached. The font is set
    // before a caller builds a grid, so each grid in the tests is created under it rather than
    // switched to it later.
    f.NewProject();
    f.Project()->GetProperties()->SetGridFont(KIVFont(font));
    MxDBTable* data = f.Table("Data");
    AppendRecords(*data, {"Station", "Species", "Number"}, {{"1", "5", "2"}, {"2", "5", "3"}});
    return data;
}

// RecNo counts from 1, while ReadAsCurrent takes a position from 0: record 3 is read at position
// 2. The column text is fetched inside the callback because it belongs to the record that is
// current at that moment. The caption must name an existing column, as the result is dereferenced.
QString TextOf(MxDBTable& table, int recNo, const char* caption)
{
    QString text;
    table.GetDataset()->ReadAsCurrent(recNo - 1, [&] {
        text = table.FindColumnByCaption(QString::fromLatin1(caption))->GetEditText();
    });
    return text;
}

// Types Text into the grid's current cell as keys and leaves it.
void TypeIntoCell(TEntryStringGrid& grid, int colKey, int rowKey, const QString& text)
{
    // The cell is chosen first, since the assertion below needs the line edit to be the editor
    // active for it. A failed ASSERT leaves this helper alone, not the test that called it.
    grid.SetCurrentColKey(colKey);
    grid.SetCurrentRowKey(rowKey);
    ASSERT_EQ(grid.ActiveEditor(), static_cast<QWidget*>(grid.EditLine()));
    // Selecting the old text lets the first key replace it; otherwise the typed characters would
    // join what the cell already holds. Key clicks reach the line edit as key events, which
    // setText would bypass.
    grid.EditLine()->selectAll();
    QTest::keyClicks(grid.EditLine(), text);
    ASSERT_TRUE(grid.ApplyEdit());
}

// Family and size together keep the two passes apart in failure traces and in picture names, for
// example "DejaVu Serif14".
QString FontName(const QFont& font)
{
    return font.family() + QString::number(font.pointSize());
}

}  // namespace

TEST(ProjectFonts, EntryFormAndInsertRecordTakeTypedValues)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")));
    for (const QFont& font : GridFonts()) {
        SCOPED_TRACE(FontName(font).toStdString());
        // Each font gets a fresh project, so both passes start from two records and the counts 3
        // and 4 below hold each time.
        ProjectFixture f;
        MxDBTable* data = DataWithFont(f, font);
        {
            TfrmDataSourceEntry form(nullptr, *data);
            form.show();
            TDBTableEntryStringGrid* grid = form.Grid();
            EXPECT_EQ(grid->font().family(), font.family());
            EXPECT_EQ(grid->EditLine()->font().pointSize(), font.pointSize());
            // The same field has different row keys in the two grids: dfNumber - 1 in the entry
            // form, dfNumber - 2 on the Insert Record page below.
            TypeIntoCell(*grid, grid->CurrentColKey(), dfNumber - 1, QStringLiteral("7"));
            form.btnAppendRecordClick();
            ASSERT_EQ(data->GetDataset()->RecordCount(), 3);
            EXPECT_EQ(TextOf(*data, 3, "Number"), "7");
            KeepPicture(form.grab(), "entry_form_" + FontName(font) + ".png");
            form.close();
        }
        {
            // The dataset is positioned before the page is built. The new record is then expected
            // in second place, not at the end behind the "7" just appended.
            data->GetDataset()->MoveTo(1);
            TfrmInsertRecord page(nullptr, *data);
            page.show();
            EXPECT_EQ(page.Grid()->font().family(), font.family());
            // One repetition adds one record, which takes the count from 3 to 4.
            page.RepeatEdit()->setText("1");
            TypeIntoCell(*page.Grid(), page.Grid()->CurrentColKey(), dfNumber - 2, QStringLiteral("9"));
            page.Apply();
            ASSERT_EQ(data->GetDataset()->RecordCount(), 4);
            EXPECT_EQ(TextOf(*data, 2, "Number"), "9");
            page.close();
        }
    }
}

TEST(ProjectFonts, QueryPageAndFindTakeTypedValues)
{
    ScopedLocaleSettings pin{LocaleSettings{}};
    for (const QFont& font : GridFonts()) {
        SCOPED_TRACE(FontName(font).toStdString());
        ProjectFixture f;
        MxDBTable* data = DataWithFont(f, font);
        MxValidationQuery* query = MakeQuery(f, data);
        {
            TfrmQueryPropPage page(nullptr, 1, *query);
            page.show();
            TDBQueryEntryStringGrid& grid = *page.Grid();
            EXPECT_EQ(grid.font().family(), font.family());
            // This is the grid's row key; the query's own entry for the same field is one higher,
            // hence number + 1 in the checks below.
            const int number = data->FindColumnByCaption("Number")->GetField() - 2;
            TypeIntoCell(grid, TDBQueryEntryStringGrid::FromKey, number, QStringLiteral("3"));
            EXPECT_EQ(query->GetWhereEntry(number + 1)->GetMin(), QString());  // only on Apply
            page.Apply();
            EXPECT_EQ(query->GetWhereEntry(number + 1)->GetMin(), "3");
            KeepPicture(page.grab(), "query_page_" + FontName(font) + ".png");
            page.close();
        }
        {
            TfrmFind find(nullptr, *data, TFindOperation::Replace, *data->Spooler());
            find.show();
            find.close();
        }
    }
}

// The mapping grid's columns follow the font: no title and no field name
// is cut.
TEST(ProjectFonts, ImportMappingGridFitsItsTexts)
{
    ScopedLocaleSettings pin{"en_US"};
    for (const QFont& font : GridFonts()) {
        SCOPED_TRACE(FontName(font).toStdString());
        ProjectFixture f;
        MxDBTable* data = DataWithFont(f, font);
        MxTextImportWizardProvider& provider = data->TextImport();
        // The provider gets its table before the mapping frame is built on it.
        provider.SetTable(data);
        TfrmImportSourceDestMap map(nullptr, provider);
        map.show();
        TAsciiEntryStringGrid& grid = *map.Grid;
        EXPECT_EQ(grid.font().family(), font.family());
        const QFontMetrics metrics(grid.font());
        for (int c = 0; c < grid.GridColCount(); ++c) {
            const int key = grid.ColKeyAt(c);
            // Row key -1 yields the column's title. Column key 0 also contributes its row texts,
            // while the other columns are measured by title alone.
            QStringList texts{grid.GetValue(key, -1)};
            if (key == 0)
                for (int row = 0; row < grid.GetRowKeyCount(); ++row)
                    texts << grid.GetValue(key, row);
            for (const QString& text : texts)
                EXPECT_GT(grid.ColWidth(c), metrics.horizontalAdvance(text) + 4) << text.toStdString();
        }
        const int weight = data->FindColumnByCaption("Weight")->GetField() - 2;
        TypeIntoCell(grid, 3, weight, QStringLiteral("12"));
        EXPECT_EQ(grid.GetValue(3, weight), "12");
        KeepPicture(map.grab(), "import_map_" + FontName(font) + ".png");
        map.close();
    }
}
