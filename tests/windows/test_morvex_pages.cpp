// Every property page of Morvex2 in its property dialog, over a survey
// with an analysis of every kind: each input and its label can be reached
// and read, at the dialog's own size and on a laptop screen.  The pages
// come from the registry: a page registered later must be shown by some
// node of the survey, or the test says which is missing.

#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

#include "analyses/ChartCollections.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "tests/windows/HiddenInputs.h"
#include "tests/windows/MorvexSurvey.h"
#include "tests/windows/TypedNumbers.h"

namespace {

QString PageKeys(AVisibleNodeComponentImpl& node)
{
    QStringList keys;
    for (int i = 0; i < node.GetFrameCount(); ++i)
        keys << PageKeyName(node.GetFrameKey(i));
    return keys.join(QLatin1Char(','));
}

QString PictureName(const QString& caption)
{
    QString name = caption.toLower();
    for (QChar& c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return QStringLiteral("properties_") + name;
}

class MorvexPages : public MorvexSurvey
{
protected:
    // Each node of the trees that stands for the others of its class: the
    // axes (X, Y, second Y, Z, category, date), series and trends of each
    // kind show their own variants of a page.
    static QList<AVisibleNodeComponentImpl*> NodeOfEachKind()
    {
        QList<AVisibleNodeComponentImpl*> nodes;
        QSet<QString> looked;
        for (AVisibleNodeComponentImpl* node : NodesInTrees()) {
            const QString kind = QString::fromLatin1(node->metaObject()->className()) + QLatin1Char('|') +
                                 PageKeys(*node) + QLatin1Char('|') + node->GetCaption();
            if (!looked.contains(kind)) {
                looked.insert(kind);
                nodes << node;
            }
        }
        return nodes;
    }

    // Opens every chart and diagram window of every analysis, so that their
    // panes' trees show the charts' axes, series and trends.
    void OpenEveryChart()
    {
        for (int a = 0; a < Manager()->GetCount(); ++a) {
            auto* analysis = dynamic_cast<MxCatchAnalysis*>(Manager()->GetItem(a));
            if (!analysis)
                continue;
            for (MxDiagramTargetManager* charts :
                 {static_cast<MxDiagramTargetManager*>(analysis->GetChartManager()),
                  static_cast<MxDiagramTargetManager*>(analysis->GetDiagramManager())}) {
                for (int i = 0; charts && i < charts->GetCount(); ++i) {
                    if (auto* chart = dynamic_cast<AVisibleNodeComponentImpl*>(charts->GetItem(i)))
                        chart->ShowView();
                    QApplication::processEvents();
                }
            }
        }
    }
};

}  // namespace

TEST_F(MorvexPages, EveryPageShowsAllItsInputs)
{
    TProcessHookWatch hooks;
    MxValidationQuery::Make(Project()->Database()->QueryManager(), QueryKind::Selection, nullptr);
    MxValidationQuery::Make(Project()->Database()->QueryManager(), QueryKind::Validation, nullptr);
    InsertAndRunEveryKind();
    OpenEveryChart();

    QStringList faults;
    QSet<PageKey> shown;
    for (AVisibleNodeComponentImpl* node : NodeOfEachKind()) {
        for (int i = 0; i < node->GetFrameCount(); ++i)
            shown.insert(node->GetFrameKey(i));
        const QString caption = node->GetCaption();
        Messages().expectDialog(CheckDialog(faults, QStringLiteral("Properties of ") + caption, PictureName(caption)));
        bool anyApplied = false;
        try {
            ShowNodeProperties(*node, anyApplied);
        } catch (const std::exception& e) {
            faults << QStringLiteral("Properties of ") + caption + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    for (int i = 0; i < PageKeyCount; ++i) {
        const auto key = static_cast<PageKey>(i);
        if (IsNodeFrameRegistered(key) && !shown.contains(key))
            faults << QStringLiteral("No node of the survey shows the page ") + PageKeyName(key);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The check sees the pages of the axes beyond the first chart's X axis: a
// Y axis's crossing group squeezed to 30 px is found and named.
TEST_F(MorvexPages, TheCheckSeesAYAxisCrossingGroupSqueezed)
{
    InsertAndRunEveryKind();
    OpenEveryChart();
    AVisibleNodeComponentImpl* yAxis = nullptr;
    for (AVisibleNodeComponentImpl* node : NodesInTrees())
        if (!yAxis && node->GetCaption().startsWith(QLatin1String("Y")) &&
            PageKeys(*node).contains(QLatin1String("Axis")))
            yAxis = node;
    ASSERT_NE(yAxis, nullptr);
    QStringList faults;
    const auto check = CheckDialog(faults, QStringLiteral("Properties of Y"), QString());
    Messages().expectDialog([&](QDialog& dialog) {
        if (auto* cross = dialog.findChild<QWidget*>(QStringLiteral("rgCross")))
            cross->setFixedHeight(30);
        return check(dialog);
    });
    bool anyApplied = false;
    ShowNodeProperties(*yAxis, anyApplied);
    const QString report = faults.join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QLatin1String("Axis / QRadioButton \"Min\": has no room"))) << report.toStdString();
}

// Every number edit of every page, typed into key by key on a German
// desktop: a '.' or ',' is the decimal mark, shown as the desktop's ','
// (on the property pages it was dropped: a unit's "2.54" stored 254, a
// standard effort "100.5" 1005), a key an edit refuses is named beside it,
// and what OK stores is the number typed: the page opened again shows it.
TEST_F(MorvexPages, NumberEditsTakeTheDecimalMarkTypedAndStoreIt)
{
    ScopedLocaleSettings german{QStringLiteral("de_DE")};
    MxValidationQuery::Make(Project()->Database()->QueryManager(), QueryKind::Validation, nullptr);
    InsertAndRunEveryKind();
    OpenEveryChart();

    struct TDecimalEdit
    {
        AVisibleNodeComponentImpl* node;
        QString page;
        TTypedEdit edit;
    };
    QList<TDecimalEdit> decimals;
    QStringList faults;
    int refusing = 0;
    for (AVisibleNodeComponentImpl* node : NodeOfEachKind()) {
        const QString caption = node->GetCaption();
        Messages().expectDialog([&](QDialog& dialog) {
            const QList<TTypedEdit> typed = TypeIntoEveryEdit(dialog, QStringLiteral("2.5"));
            for (const QString& fault : SilentlyDropped(typed, QStringLiteral("2.5")))
                faults << caption + QStringLiteral(" / ") + fault;
            for (const TTypedEdit& t : typed) {
                if (t.shown == QLatin1String("2,5"))
                    decimals.append({node, caption, t});
                else if (!t.said.isEmpty())
                    ++refusing;
            }
            return QDialog::Rejected;
        });
        bool applied = false;
        ShowNodeProperties(*node, applied);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The number edits of the column, unit, effort, length-weight,
    // maturity, growth, validation, chart, axis, series and trend pages.
    EXPECT_GE(decimals.size(), 20);
    EXPECT_GT(refusing, 0);

    // Each number edit alone: 1.25 typed and OK pressed, then read back
    // where the page shows what is stored.
    Messages().setLenient(true);
    for (const TDecimalEdit& d : decimals) {
        const QString where = d.page + QStringLiteral(" / ") + d.edit.name;
        Messages().clearAsked();
        Messages().expectDialog([&](QDialog& dialog) -> int {
            QLineEdit* edit = LineEditsOf(dialog).value(d.edit.index);
            if (!edit)
                return QDialog::Rejected;
            TypeInto(*edit, QStringLiteral("1.25"));
            static_cast<TKIVPropFrame&>(dialog).OkButton()->click();
            return dialog.result();
        });
        bool applied = false;
        ShowNodeProperties(*d.node, applied);
        if (!Messages().askedTexts().isEmpty()) {
            faults << where + QStringLiteral(": ") + Messages().askedTexts().join(QLatin1Char(' '));
            continue;
        }
        QString shown;
        Messages().expectDialog([&](QDialog& dialog) {
            if (QLineEdit* edit = LineEditsOf(dialog).value(d.edit.index))
                shown = edit->text();
            return QDialog::Rejected;
        });
        ShowNodeProperties(*d.node, applied);
        double value = 0;
        if (!TryStrToFloatSep(shown.trimmed(), value, QLatin1Char(',')) || value != 1.25)
            faults << where + QStringLiteral(": 1.25 typed shows ") + shown;
    }
    Messages().setLenient(false);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
