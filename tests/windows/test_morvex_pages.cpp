// Every property page of Morvex2 in its property dialog, over a survey
// with an analysis of every kind: each input and its label can be reached
// and read, at the dialog's own size and on a laptop screen.  The pages
// come from the registry: a page registered later must be shown by some
// node of the survey, or the test says which is missing.

#include <QDialog>
#include <QMap>

#include <gtest/gtest.h>

#include "analyses/ChartCollections.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "tests/windows/HiddenInputs.h"
#include "tests/windows/MorvexSurvey.h"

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
    QSet<QString> looked;
    for (AVisibleNodeComponentImpl* node : NodesInTrees()) {
        // A node stands for the others of its class, pages and caption: the
        // axes (X, Y, second Y, Z, category, date), series and trends of
        // each kind show their own variants of a page.
        const QString kind = QString::fromLatin1(node->metaObject()->className()) + QLatin1Char('|') + PageKeys(*node) +
                             QLatin1Char('|') + node->GetCaption();
        if (looked.contains(kind))
            continue;
        looked.insert(kind);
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
