// The project's default chart layout: kept in the settings' "GLY" element,
// read from older files with the rest at its defaults, edited on the
// project's "Default chart layout" page.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "charts/base/IGraphLayout.h"
#include "charts/ui/GraphLayoutFrame.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/NodeWidgets.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// The layout is reached through the project's properties, so a reference taken from one project
// must be fetched again once the file has been reopened.
IGraphLayout& DefaultLayout(MxProject* project)
{
    return *project->GetProperties()->GetGraphLayout();
}

}  // namespace

TEST(ProjectLayout, ChangedLayoutSurvivesSaveAndReopen)
{
    ProjectFixture f;
    f.NewProject();
    IGraphLayout& layout = DefaultLayout(f.Project());
    EXPECT_EQ(layout.GetElements(), GraphLayoutElements::kProject);
    EXPECT_EQ(layout.GetAreaElement(), kGeDiagramArea);
    EXPECT_EQ(layout.GetParentLayout(), nullptr);
    // A colour, a flag and a font size are changed on three different elements, so the round trip
    // covers three kinds of value.
    layout.SetFillColor(kGeBar, 0x00FF00);
    layout.SetShadow(kGeMarker, true);
    layout.GetFont(kGeTitle)->setPointSize(16);
    ASSERT_TRUE(f.session->SaveProjectFile());

    // The values are read through the project that Reopen returns; the earlier reference would
    // merely show what was set in memory.
    IGraphLayout& reread = DefaultLayout(f.Reopen(f.path("Lake.mx2")));
    EXPECT_EQ(reread.GetFillColor(kGeBar), 0x00FF00);
    EXPECT_TRUE(reread.GetShadow(kGeMarker));
    EXPECT_EQ(reread.GetFont(kGeTitle)->pointSize(), 16);
    // The marker's fill colour was left alone, and the bar's new colour must not have spread to
    // it.
    EXPECT_EQ(reread.GetFillColor(kGeMarker), 0x0000FF);
}

TEST(ProjectLayout, OlderPartialLayoutReadsTheRestAtDefaults)
{
    ProjectFixture f;
    f.NewProject();
    // The project is released before its file is edited, and LoadFile afterwards reads the edited
    // content.
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& root) {
        XmlElement& project = *root.firstChild("Project");
        XmlElement* old = project.firstChild("GLY");
        // What an older file holds: a few attributes, system colours in
        // their old unsigned form, one font.
        old->clearChildren();
        // The first attribute is removed until none is left. Stepping through by index would skip
        // entries, because each removal shifts the rest.
        while (!old->attributes().isEmpty())
            old->removeAttribute(old->attributes().first().first);
        // 4278190088 is 0xFF000008, too large for a signed 32-bit integer. It is expected back as
        // -7, not as -16777208, which the same bits would give when simply read as signed.
        old->setAttribute("PCL10", "4278190088");
        old->setAttribute("FCL130", "255");
        old->appendChild("FON10").setAttribute("Size", "14");
    });
    f.session->LoadFile(f.path("Lake.mx2"));
    ASSERT_TRUE(f.session->IsOpen());
    IGraphLayout& layout = DefaultLayout(f.Project());
    EXPECT_EQ(layout.GetPenColor(kGeTitle), -7);
    EXPECT_EQ(layout.GetFillColor(kGeBar), 255);
    EXPECT_EQ(layout.GetFont(kGeTitle)->pointSize(), 14);
    // From here on the trimmed file holds no entry, so these are defaults. The size 14 given for
    // the title's font must leave the subtitle at 9.
    EXPECT_EQ(layout.GetFont(kGeSubTitle)->pointSize(), 9);
    EXPECT_EQ(layout.GetFillColor(kGeConfidenceBand), 0x00FFFF);
    EXPECT_EQ(layout.GetPenStyle(kGeMajorGrid), 2);
    EXPECT_EQ(layout.GetRadius(kGeMarker), 3);
    EXPECT_EQ(layout.GetShadowColor(), 0x808080);
}

TEST(ProjectLayout, UnreadableLayoutStopsTheOpen)
{
    ProjectFixture f;
    f.NewProject();
    f.session->ReleaseProject();
    EditProjectFile(f.path("Lake.mx2"), [](XmlElement& root) {
        // A missing attribute falls back to its default, but one that is present and not a number
        // makes the load throw and leaves the session without an open project.
        root.firstChild("Project")->firstChild("GLY")->setAttribute("PCL10", "abc");
    });
    EXPECT_THROW(f.session->LoadFile(f.path("Lake.mx2")), EConvertError);
    EXPECT_FALSE(f.session->IsOpen());
}

// Page 0 of the project's dialog; the dialog shows the pages from the last
// to the first.
TEST(ProjectLayout, DefaultChartLayoutPageEditsTheProjectsLayout)
{
    ProjectFixture f;
    f.NewProject();
    // Widgets and pages are installed, and the dialog script registered, before
    // ShowNodeProperties, since the script runs inside that call.
    InstallNodeWidgets();
    InstallProjectPages();
    Messages().expectDialog([](QDialog& dialog) {
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("pcPages"));
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        EXPECT_EQ(captions, QStringList({"Summary", "Definitions", "Expressions", "Table Layout",
                                         "Default chart layout"}));
        tabs->setCurrentIndex(4);
        EXPECT_EQ(FrameHelpContext(tabs->currentWidget()), 4060);
        auto* page = tabs->currentWidget()->findChild<TfrmGraphLayout*>();
        EXPECT_NE(page, nullptr);
        // An ASSERT cannot be used here because it returns void and this lambda returns a value.
        // The cast to int makes both return types agree with dialog.result().
        if (!page)
            return int(QDialog::Rejected);
        page->SelectElements({kGeBar});
        page->ApplyFillStyleBox()->click();
        page->FillStyleList()->setCurrentIndex(6);
        // Qt emits activated for a user's choice, not for setCurrentIndex, so the signal is sent
        // by hand to stand for the choice.
        emit page->FillStyleList()->activated(6);
        dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return dialog.result();
    });
    bool applied = false;
    EXPECT_TRUE(ShowNodeProperties(*f.Project(), applied));
    EXPECT_TRUE(applied);
    IGraphLayout& layout = DefaultLayout(f.Project());
    EXPECT_EQ(layout.GetFillStyle(kGeBar), 6);
    // Only the bar was selected on the page, so another element keeps fill style 0.
    EXPECT_EQ(layout.GetFillStyle(kGeStdErrorBox), 0);
    EXPECT_FALSE(layout.GetRecursive());
}
