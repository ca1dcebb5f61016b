#include <cmath>
#include <cstring>
#include <random>

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>

#include <gtest/gtest.h>

#include "core/text/FloatText.h"
#include "core/base/MissingValue.h"
#include "core/ui/StatusBarDisplay.h"
#include "queries/TableFunction.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

class WalkDisplayWindow : public QMainWindow, public IStatusBarDisplay
{
public:
    WalkDisplayWindow()
    {
        setStatusBar(new QStatusBar(this));
        central = new PressCounter;
        setCentralWidget(central);
        resize(600, 300);
    }
    QStatusBar* StatusBar() override { return statusBar(); }
    void SetStatusText(const QString& text) override
    {
        texts << text;
        statusBar()->showMessage(text);
    }
    void ProcessEvents() override
    {
        ++eventTurns;
        QCoreApplication::processEvents();
    }
    int eventTurns = 0;

    struct PressCounter : QWidget
    {
        void mousePressEvent(QMouseEvent*) override { ++presses; }
        int presses = 0;
    };
    PressCounter* central;
    QStringList texts;
};

bool SendPress(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    return QApplication::sendEvent(widget, &press);
}

// What the edit text of a number reads back as.
double ThroughText(double value)
{
    double read = kNaN;
    if (!TryStrToFloatSep(GeneralFloatText(value), read, QLatin1Char('.')))
        return kNaN;
    return read;
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

TEST(WalkDisplay, CancelButtonAndTheWindowClosedToInput)
{
    WalkDisplayWindow window;
    window.show();
    int cancels = 0;
    {
        TStatusBarWalkUi ui(&window);
        ui.BeginWalk(false, [&] { ++cancels; });
        QPushButton* button = ui.CancelButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Cancel");
        EXPECT_EQ(button->width(), 106);
        EXPECT_EQ(button->parentWidget(), window.statusBar());
        ui.ShowStatus("Processing record: 100");
        EXPECT_EQ(ui.StatusLabel()->text(), "Processing record: 100");
        EXPECT_GT(ui.StatusLabel()->x(), button->x());

        // Only the button takes input; closing is refused.
        SendPress(window.central);
        EXPECT_EQ(window.central->presses, 0);
        QStatusTipEvent tip("Long hint");
        QApplication::sendEvent(&window, &tip);
        EXPECT_EQ(window.statusBar()->currentMessage(), "");
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        button->click();
        EXPECT_EQ(cancels, 1);

        ui.EndWalk();
        EXPECT_EQ(ui.CancelButton(), nullptr);
        EXPECT_EQ(window.texts.last(), "");
        SendPress(window.central);
        EXPECT_EQ(window.central->presses, 1);

        // A silent walk shows its text in the status bar, with no button.
        ui.BeginWalk(true, [&] { ++cancels; });
        EXPECT_EQ(ui.CancelButton(), nullptr);
        ui.ShowStatus("Processing record: 0");
        EXPECT_EQ(window.statusBar()->currentMessage(), "Processing record: 0");
        SendPress(window.central);
        EXPECT_EQ(window.central->presses, 2);
        ui.EndWalk();
    }
    EXPECT_TRUE(window.close());
}

TEST(WalkDisplay, ProgressTextsAreShownAsOftenAsAReaderCanFollowThem)
{
    WalkDisplayWindow window;
    window.show();
    TStatusBarWalkUi ui(&window);
    const auto askThousandTexts = [&] {
        for (int record = 100; record <= 100000; record += 100)
            ui.ShowStatus(QStringLiteral("Processing record: %1        Sample: %2").arg(record).arg(record / 20));
    };

    // A walk asks for a text every 100 records; of a thousand asked for in
    // a row, the first shows at once and only a few of the others.
    ui.BeginWalk(true, {});
    askThousandTexts();
    ASSERT_FALSE(window.texts.isEmpty());
    EXPECT_EQ(window.texts.first(), "Processing record: 100        Sample: 5");
    EXPECT_LT(window.texts.size(), 100);
    // The end always clears the line.
    ui.ShowStatus(QString());
    EXPECT_EQ(window.texts.last(), "");
    ui.EndWalk();

    // In the status bar's label, a longer text neither moves the label nor
    // lays out the bar again; the next walk's first text shows at once.
    ui.BeginWalk(false, {});
    QLabel* label = ui.StatusLabel();
    ASSERT_NE(label, nullptr);
    QCoreApplication::processEvents();
    const QRect placed = label->geometry();
    ui.ShowStatus("Processing record: 100");
    EXPECT_EQ(label->text(), "Processing record: 100");
    askThousandTexts();
    QCoreApplication::processEvents();
    EXPECT_EQ(label->geometry(), placed);
    ui.EndWalk();
}

// A walk asks for the pending events every 100 records, thousands of
// times a second: they are handled at once at the walk's start, then at
// most about a hundred times a second, so that a Cancel click waits a
// hundredth of a second at most.
TEST(WalkDisplay, PendingEventsAreHandledAtMostAboutAHundredTimesASecond)
{
    WalkDisplayWindow window;
    window.show();
    TStatusBarWalkUi ui(&window);
    ui.BeginWalk(true, {});
    for (int ask = 0; ask < 1000; ++ask)
        ui.ProcessEvents();
    EXPECT_GE(window.eventTurns, 1);
    EXPECT_LT(window.eventTurns, 100);
    const int turns = window.eventTurns;
    QThread::msleep(25);
    ui.ProcessEvents();
    EXPECT_EQ(window.eventTurns, turns + 1) << "a pause longer than the interval: the next ask is handled";
    ui.EndWalk();
    ui.BeginWalk(true, {});
    ui.ProcessEvents();
    EXPECT_EQ(window.eventTurns, turns + 2) << "the next walk handles its first ask at once";
    ui.EndWalk();
}

TEST(EditTextNumber, AgreesWithTheTextPath)
{
    // Values whose 15-digit text is not the double itself, ties of the
    // 16th digit, powers of ten and both ends of the exact range.
    const double values[] = {253 * 0.1, 1.0 / 3, 1e-7, 0.1 + 0.2, 2.675, 1.0000000000000005,
                             999999999999999.5, 1e15, 1e-8, 9.999999999999999e-9, 0.5, 123.456,
                             -25.300000000000001, 5e-324, 1.7976931348623157e308, 0.0, -0.0,
                             // around the end of the one-decimal shortcut
                             999999999999.9, -999999999999.9, 1e12, 1e12 + 0.5, 0.05, 0.15, 4503599627370495.5};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameBits(EditTextNumber(v), ThroughText(v)));
    }
    EXPECT_TRUE(std::isnan(EditTextNumber(kNaN)));
    EXPECT_TRUE(std::isnan(EditTextNumber(INFINITY)));

    // Random stored values times the usual conversions, over many
    // magnitudes (fixed seed).
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 16);
    const double conversions[] = {1.0, 0.1, 0.001, 0.003937, 1.0 / 60, 0.002204623};
    int mismatches = 0;
    for (int i = 0; i < 50000; ++i) {
        const double stored = mantissa(random) * std::pow(10.0, exponent(random));
        const double v = conversions[i % 6] * stored;
        if (!SameBits(EditTextNumber(v), ThroughText(v)))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);

    // Values typed with up to four decimals, and their neighbours one and
    // two ulps away, which read back as themselves only by chance.
    std::uniform_int_distribution<std::int64_t> typed(1, 999999999);
    std::uniform_int_distribution<int> decimals(0, 4);
    for (int i = 0; i < 50000; ++i) {
        const double v = static_cast<double>(typed(random)) / std::pow(10.0, decimals(random));
        const double down = std::nextafter(v, 0.0), up = std::nextafter(v, INFINITY);
        for (double w : {v, down, up, std::nextafter(down, 0.0), std::nextafter(up, INFINITY), -up}) {
            if (!SameBits(EditTextNumber(w), ThroughText(w)))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}
