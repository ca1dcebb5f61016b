// The chart and diagram view: picture sizes in window and paper mode, the
// view state, Ctrl+wheel, when the picture is drawn again, the commands
// and saving, copying and printing the picture.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QScrollArea>
#include <QScopeGuard>
#include <QAbstractButton>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/ui/ChartPane.h"
#include "charts/ui/DiagramTargetView.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/files/RecentFiles.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/CheckListBox.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// A target whose plot records its rectangle and scale and fills the
// rectangle red.
class RecordingTarget : public AVisibleNodeComponentImpl, public IDiagramTarget
{
public:
    class Plot : public MxDiagramTargetPlot
    {
    public:
        explicit Plot(RecordingTarget* target) : MxDiagramTargetPlot(nullptr), target(target) {}
        void Draw(QPainter& canvas, const QRectF& rect, double scale) override
        {
            target->rects << rect;
            target->scales << scale;
            canvas.fillRect(rect, Qt::red);
            if (!target->failure.isEmpty())
                throw MxException(target->failure);
        }
        RecordingTarget* target;
    };

    bool GetPersistent() const override { return true; }
    void SetPersistent(bool) override {}
    IDiagramParent* GetDiagramParent() const override { return nullptr; }
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject*) override { return std::make_unique<Plot>(this); }

    QList<QRectF> rects;
    QList<double> scales;
    // What its drawing raises; nothing when empty.
    QString failure;
};

class DiagramTargetViewTest : public testing::Test
{
protected:
    DiagramTargetViewTest()
    {
        MxDiagramTargetView::SetPixelsPerInchSource([] { return 96.0; });
        items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"});
        target = CreateNode<RecordingTarget>({.Owner = items, .Caption = "Target", .XmlTag = "Item"});
        view = new MxDiagramTargetView(target);
        host.resize(900, 600);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        host.show();
        view->SetWindow(&host);
        view->Refresh();
    }
    ~DiagramTargetViewTest() override
    {
        view->SetWindow(nullptr);
        items->Free();
        MxDiagramTargetView::SetPixelsPerInchSource({});
    }

    QSize Viewport() const { return view->ScrollBox()->viewport()->size(); }
    // Sends a wheel step over the picture; answers whether it was consumed.
    bool Wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        event.setAccepted(false);
        QApplication::sendEvent(view->PictureControl(), &event);
        return event.isAccepted();
    }
    MxDataAction& Updated(int id)
    {
        MxDataAction& action = *owner.manager.FindAction(id);
        bool handled = false;
        bool toChildren = false;
        view->Update(action, handled, toChildren);
        return action;
    }
    void Run(int id)
    {
        bool handled = false;
        bool toChildren = false;
        view->Execute(*owner.manager.FindAction(id), handled, toChildren);
        EXPECT_TRUE(handled);
    }

    FakeNodeOwner owner;
    TestCollection* items = nullptr;
    RecordingTarget* target = nullptr;
    MxDiagramTargetView* view = nullptr;
    QWidget host;
};

TEST_F(DiagramTargetViewTest, ANewViewFillsTheWindowBesideThePane)
{
    ASSERT_NE(view->Pane(), nullptr);
    // With no scroll bar beside it the pane takes the bar's room as well.
    const auto* area = static_cast<const QScrollArea*>(view->Splitter()->widget(1));
    ASSERT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(view->Pane()->width(), view->Pane()->OpeningWidth() + area->verticalScrollBar()->sizeHint().width());
    const QSize size = Viewport();
    EXPECT_GT(size.width(), 700);
    EXPECT_EQ(view->Picture().size(), size);
    ASSERT_EQ(target->rects.size(), 1);
    EXPECT_EQ(target->rects.last(), QRectF(0, 0, size.width() - 3, size.height() - 3));
    EXPECT_EQ(target->scales.last(), 1.0);
    // Red up to the plot's edge, the background beyond it.
    EXPECT_EQ(view->Picture().pixelColor(size.width() - 4, 5), QColor(Qt::red));
    EXPECT_NE(view->Picture().pixelColor(size.width() - 1, 5), QColor(Qt::red));
}

// The pane beside the picture of an MDI window as it opens (400 x 250),
// at the desktop's fonts of 9 and 14 pt: at its design width, wider at
// 14 pt only as far as its captions, edits and buttons need, which stand
// whole inside it, with the options' captions wrapped within it; the
// splitter narrows it to 60 px and the picture takes the room.
TEST(DiagramTargetViewPane, OpensAtItsDesignWidthAndTheSplitterNarrowsIt)
{
    struct Case
    {
        int points;
        int widest;  // the pane's width at most
    };
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    int narrowest = 0;
    for (const Case c : {Case{9, TfrmChartPane::kDesignWidth}, Case{14, 180}}) {
        SCOPED_TRACE(c.points);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), c.points));
        FakeNodeOwner owner;
        auto* items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"});
        const auto freed = qScopeGuard([&] { items->Free(); });
        auto* target = CreateNode<RecordingTarget>({.Owner = items, .Caption = "Target", .XmlTag = "Item"});
        auto* view = new MxDiagramTargetView(target);
        QWidget host;
        host.resize(400, 250);
        (new QVBoxLayout(&host))->setContentsMargins(0, 0, 0, 0);
        host.show();
        view->SetWindow(&host);
        view->Refresh();
        QApplication::processEvents();
        const auto detached = qScopeGuard([&] { view->SetWindow(nullptr); });
        TfrmChartPane* pane = view->Pane();
        ASSERT_NE(pane, nullptr);
        QSplitter* splitter = view->Splitter();
        const QWidget* area = splitter->widget(1);
        EXPECT_LE(pane->width(), c.widest);
        EXPECT_GE(pane->width(), TfrmChartPane::kDesignWidth);
        for (const QWidget* caption : pane->findChildren<QWidget*>()) {
            if (!qobject_cast<const QLabel*>(caption) && !qobject_cast<const QAbstractButton*>(caption))
                continue;
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->objectName().toStdString();
            EXPECT_LE(caption->mapTo(pane, QPoint(caption->width(), 0)).x(), pane->width());
        }
        // The pane's inside shows whole: no scrolling sideways.
        EXPECT_LE(pane->width(), static_cast<const QScrollArea*>(area)->viewport()->width());
        const KIVCheckListBox* options = pane->OptionList();
        for (int row = 0; row < options->count(); ++row)
            EXPECT_LE(options->visualItemRect(options->item(row)).right(), options->viewport()->width());
        if (c.points == 9)
            narrowest = pane->width();
        else
            EXPECT_GT(pane->width(), narrowest);

        // The user narrows the pane to 60 px: the picture is drawn again,
        // wider by what the pane gave up.
        const int picture = view->Picture().width();
        const int given = area->width() - 60;
        QSplitterHandle* handle = splitter->handle(1);
        const QPointF grip(handle->width() / 2.0, handle->height() / 2.0);
        const QPointF to = grip + QPointF(given, 0);
        QMouseEvent press(QEvent::MouseButtonPress, grip, handle->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        for (QMouseEvent* event : {&press, &move, &release})
            QApplication::sendEvent(handle, event);
        QApplication::processEvents();
        EXPECT_EQ(area->width(), 60);
        EXPECT_EQ(view->Picture().width(), picture + given);
        EXPECT_EQ(target->rects.last().width(), picture + given - 3);
    }
}

// The area the picture fills can change size after its window did (a page
// of a paged view laid out once its window is maximised): the picture
// follows the area, drawn once more at its new size.
TEST_F(DiagramTargetViewTest, APictureFollowsItsAreaWhenTheAreaIsLaidOutAnew)
{
    const QSize before = Viewport();
    host.resize(1200, 800);
    QApplication::processEvents();
    const QSize after = Viewport();
    ASSERT_NE(after, before);
    EXPECT_EQ(view->Picture().size(), after);
    EXPECT_EQ(target->rects.last(), QRectF(0, 0, after.width() - 3, after.height() - 3));

    // A fixed-size picture keeps its size.
    view->SetFixedSize(true);
    view->Refresh();
    const int draws = target->rects.size();
    host.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(view->Picture().size(), QSize(1120, 792));
    EXPECT_EQ(target->rects.size(), draws);
}

// A drawing that raises ends in the view, whichever event started it (a
// resize or the focus coming back ended the program): the picture stays
// empty and the error is told once, not at every drawing that follows its
// box, until a drawing succeeds.
TEST_F(DiagramTargetViewTest, AFailedDrawingIsToldOnceAndLeavesAnEmptyPicture)
{
    ScriptedMessageService& messages = Messages();
    target->failure = QStringLiteral("Value -1e+20 is out of the integer range");
    messages.expect(MsgAnswer::Ok);
    EXPECT_NO_THROW(view->Refresh());
    EXPECT_NO_THROW(view->Refresh());
    host.resize(1000, 650);
    QApplication::processEvents();
    EXPECT_EQ(messages.askedTexts(), QStringList{target->failure});
    EXPECT_NE(view->Picture().pixelColor(5, 5), QColor(Qt::red));

    target->failure.clear();
    view->Refresh();
    EXPECT_EQ(view->Picture().pixelColor(5, 5), QColor(Qt::red));
    target->failure = QStringLiteral("again");
    messages.expect(MsgAnswer::Ok);
    view->Refresh();
    EXPECT_EQ(messages.askedTexts().size(), 2);
}

TEST_F(DiagramTargetViewTest, APaperPictureIsElevenByEightInchesTimesTheZoom)
{
    EXPECT_EQ(MxDiagramTargetView::FixedPictureSize(1, 96), QSize(1120, 792));   // 1120.32 x 792
    EXPECT_EQ(MxDiagramTargetView::FixedPictureSize(2, 96), QSize(2241, 1584));  // 2240.64 x 1584
    EXPECT_EQ(MxDiagramTargetView::FixedPictureSize(0, 96), QSize(0, 0));
    view->SetFixedSize(true);
    view->Refresh();
    EXPECT_EQ(view->Picture().size(), QSize(1120, 792));
    EXPECT_EQ(target->rects.last(), QRectF(0, 0, 1119, 791));
    view->SetZoom(2);
    EXPECT_EQ(view->Picture().size(), QSize(2241, 1584));
    EXPECT_GT(view->ScrollBox()->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view->ScrollBox()->verticalScrollBar()->maximum(), 0);

    // Zoom 0 leaves nothing to draw into; the pane's bar brings it back.
    const int draws = view->DrawCount();
    view->SetZoom(0);
    EXPECT_TRUE(view->Picture().isNull());
    EXPECT_EQ(view->DrawCount(), draws);
    view->SetZoom(1);
    EXPECT_EQ(view->Picture().size(), QSize(1120, 792));
}

TEST_F(DiagramTargetViewTest, TheViewStateRoundTripsAndDamagedNumbersReadZero)
{
    XmlDocument document = XmlDocument::parse(R"(<View tzo="0.5000" czo="2.0000" hass="True"/>)");
    view->Open(*document.root());
    view->Refresh();
    EXPECT_EQ(target->scales.last(), 0.5);
    EXPECT_EQ(view->Picture().size(), QSize(2241, 1584));
    XmlElement saved("View");
    view->Save(saved);
    EXPECT_EQ(CompactXml(saved), R"(<View tzo="0.5000" czo="2.0000" hass="True"/>)");

    // Absent attributes keep the current values.
    document = XmlDocument::parse(R"(<View tzo="abc"/>)");
    view->Open(*document.root());
    view->Refresh();
    EXPECT_EQ(view->GetObjectScale(), 0);
    EXPECT_EQ(view->GetZoom(), 2);
    EXPECT_TRUE(view->GetFixedSize());
    EXPECT_EQ(target->scales.last(), 0);
}

// On a desktop with a decimal comma the zoom is written with '.' and read
// back anywhere; a file an earlier version wrote there reads too.
TEST_F(DiagramTargetViewTest, TheViewStateIgnoresTheProcessLocale)
{
    XmlElement saved("View");
    {
        ScopedProcessLocale german("de_DE.UTF-8");
        ScopedLocaleSettings pin(QStringLiteral("de_DE"));
        view->Open(*XmlDocument::parse(R"(<View tzo="0.75" czo="1.5"/>)").root());
        view->Save(saved);
    }
    EXPECT_EQ(saved.attribute("tzo"), "0.7500");
    EXPECT_EQ(saved.attribute("czo"), "1.5000");
    view->Open(*XmlDocument::parse(R"(<View tzo="0,5000" czo="2,2500"/>)").root());
    EXPECT_EQ(view->GetObjectScale(), 0.5);
    EXPECT_EQ(view->GetZoom(), 2.25);
}

TEST_F(DiagramTargetViewTest, CtrlWheelScalesThroughThePane)
{
    EXPECT_TRUE(Wheel(120, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(view->GetObjectScale(), 0.98);
    EXPECT_TRUE(Wheel(120, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(view->GetObjectScale(), 0.96);  // Round(0.98 x 98) = 96
    EXPECT_FALSE(Wheel(-120, Qt::ControlModifier)) << "a step down also scrolls";
    EXPECT_DOUBLE_EQ(view->GetObjectScale(), 0.98);  // Round(0.96 x 102) = 98
    EXPECT_FALSE(Wheel(120, Qt::NoModifier));
    EXPECT_DOUBLE_EQ(view->GetObjectScale(), 0.98);
}

TEST_F(DiagramTargetViewTest, ThePictureIsDrawnAgainOnlyWhenSomethingChanged)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        int draws;
    };
    const Case cases[] = {
        {"same-size resize", [&] { view->Resize(); }, 0},
        {"new size",
         [&] {
             host.resize(800, 500);
             view->Resize();
         },
         1},
        {"splitter move", [&] { emit view->Splitter()->splitterMoved(300, 1); }, 1},
        {"focus", [&] { view->SetFocus(); }, 1},
    };
    for (const Case& c : cases) {
        const int before = view->DrawCount();
        c.act();
        EXPECT_EQ(view->DrawCount() - before, c.draws) << c.what;
    }
    EXPECT_EQ(view->Picture().size(), Viewport());
}

TEST_F(DiagramTargetViewTest, ZoomingKeepsTheRelativeScrollPosition)
{
    view->SetFixedSize(true);
    view->Refresh();
    QScrollBar* bar = view->ScrollBox()->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    view->SetZoom(2);
    EXPECT_NEAR(static_cast<double>(bar->value()) / bar->maximum(), 0.5, 0.002);
}

TEST_F(DiagramTargetViewTest, HidingThePaneWidensThePictureAndDisablesProperties)
{
    const int width = view->Picture().width();
    QList<int> ids;
    view->GetActionIds(ids);
    EXPECT_EQ(ids.mid(0, 5), (QList<int>{13010, 13000, 100, 13025, 102}));
    Run(CommandId::DiagramHideControlPane);
    EXPECT_GT(view->Picture().width(), width);
    EXPECT_FALSE(Updated(CommandId::Properties).Enabled());
    ids.clear();
    view->GetActionIds(ids);
    EXPECT_EQ(ids.mid(0, 5), (QList<int>{13010, 13000, 100, 13020, 102}));
    Run(CommandId::DiagramShowControlPane);
    EXPECT_EQ(view->Picture().width(), width);
    EXPECT_TRUE(Updated(CommandId::Print).Enabled());
}

TEST_F(DiagramTargetViewTest, SaveCopyAndPrintThePicture)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("picture.bmp");
    TRecentFileList().SetInitialDir(QDir::homePath());
    Messages().expectSaveFile(bmp);
    Run(CommandId::DiagramSavePicture);
    EXPECT_EQ(Messages().prompts().front().title, "Save picture as");
    EXPECT_EQ(TRecentFileList().GetInitialDir(), dir.path()) << "a picture written sets the next prompt's folder";
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_TRUE(written.startsWith("BM"));
    QImage read(bmp);
    EXPECT_EQ(read.size(), view->Picture().size());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), view->Picture());

    // A cancelled prompt does nothing; a folder that is a plain file fails
    // with the reason and leaves that file as it was.
    Messages().expectSaveFile(std::nullopt);
    Run(CommandId::DiagramSavePicture);
    Messages().expectSaveFile(bmp + "/x.bmp");
    EXPECT_THROW(Run(CommandId::DiagramSavePicture), MxException);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written);
    file.close();
    // A save that fails in a folder that exists (there a folder bears the
    // picture's name) leaves the next prompt's folder as it was.
    ASSERT_TRUE(QDir(dir.path()).mkpath("other/taken.bmp"));
    Messages().expectSaveFile(dir.filePath("other/taken.bmp"));
    Messages().expect(MsgAnswer::Yes);  // "allready exists. Do you want to continue?"
    EXPECT_THROW(Run(CommandId::DiagramSavePicture), MxException);
    EXPECT_EQ(TRecentFileList().GetInitialDir(), dir.path());

    Run(CommandId::DiagramCopyPicture);
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), view->Picture());

    // PNG is offered beside the bitmap; the file holds what its name says,
    // and a name with neither extension takes the bitmap's (the first
    // filter's, the one the prompt chooses).
    EXPECT_EQ(Messages().prompts().front().filter, "Color bitmap (*.bmp)|*.bmp|PNG picture (*.png)|*.png");
    const struct
    {
        const char* typed;
        const char* written;
        const char* format;
    } names[] = {
        {"shown.png", "shown.png", "png"},
        {"shown.PNG", "shown.PNG", "png"},
        {"plain", "plain.bmp", "bmp"},
        {"survey.2008", "survey.2008.bmp", "bmp"},
    };
    for (const auto& n : names) {
        Messages().expectSaveFile(dir.filePath(QString::fromLatin1(n.typed)));
        Run(CommandId::DiagramSavePicture);
        const QString written = dir.filePath(QString::fromLatin1(n.written));
        QImageReader reader(written);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(n.format)) << n.typed;
        EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), view->Picture()) << n.typed;
    }

    const QString pdf = dir.filePath("picture.pdf");
    ApplicationPrinter().setOutputFileName(pdf);
    Messages().expectDialog(QDialog::Rejected);
    Run(CommandId::Print);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "a refused print dialog prints nothing";
    Messages().expectDialog(QDialog::Accepted);
    Run(CommandId::Print);
    ApplicationPrinter().setOutputFileName(QString());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(DiagramTargetViewTest, AViewWithoutAPictureSavesNothing)
{
    MxDiagramTargetView detached(target);
    QTemporaryDir dir;
    detached.SavePicture(dir.filePath("none.bmp"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.bmp")));
}

// A diagram's own view and a shown window for it; the view leaves the
// window and the view factory goes when it ends.
struct DiagramWindow
{
    explicit DiagramWindow(MxDiagram* diagram) : view(dynamic_cast<MxDiagramTargetView*>(diagram->GetView()))
    {
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    ~DiagramWindow()
    {
        if (view)
            view->SetWindow(nullptr);
        MxDiagram::SetViewFactory({});
    }
    QWidget window;
    MxDiagramTargetView* view;
};

// The pane opens on the diagram with its margins in the X and Y fields,
// before anything is clicked, whatever order the window's notices come in.
TEST_F(DiagramTargetViewTest, ThePaneOpensShowingTheDiagramsMargins)
{
    InstallDiagramTargetView();
    MxDiagram* diagram = MxDiagram::Create(items, nullptr, QString(), true);
    diagram->SetLeftMargin(0.07);
    diagram->SetBottomMargin(0.12);
    DiagramWindow shown(diagram);
    MxDiagramTargetView* own = shown.view;
    ASSERT_NE(own, nullptr);
    // As the MDI window does: the window, then its size, then the focus.
    own->SetWindow(&shown.window);
    own->Resize();
    own->SetFocus();
    ASSERT_NE(own->Pane(), nullptr);
    EXPECT_EQ(own->Pane()->findChild<QLineEdit*>("ebXMargin")->text(), "7");
    EXPECT_EQ(own->Pane()->findChild<QLineEdit*>("ebYMargin")->text(), "12");
}

TEST_F(DiagramTargetViewTest, ADiagramShowsItsMembersInItsOwnView)
{
    InstallDiagramTargetView();
    auto* member = CreateNode<RecordingTarget>({.Owner = items, .Caption = "Member", .XmlTag = "Item"});
    MxDiagram* diagram = MxDiagram::Create(items, nullptr, QString(), true);
    diagram->AddLink(member, true);
    DiagramWindow shown(diagram);
    MxDiagramTargetView* own = shown.view;
    ASSERT_NE(own, nullptr);
    own->SetWindow(&shown.window);
    diagram->PropertiesChanged();
    ASSERT_EQ(member->rects.size(), 1);
    const QRectF cell = member->rects.last();
    EXPECT_EQ(own->Picture().pixelColor(cell.center().toPoint()), QColor(Qt::red));
    // Object scale 0 draws without a crash.
    own->SetObjectScale(0);
    EXPECT_EQ(member->scales.last(), 0);
}

}  // namespace
