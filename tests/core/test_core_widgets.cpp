/*
 * Drives the shared widgets and dialogs as a user would and checks what they then show. Wheel and
 * key events are built by small helpers and delivered synchronously, so the result can be read on
 * the next line. Colour dialogs are answered through the scripted message service, which has to be
 * told what to do before the code that opens the dialog runs. File dialogs are only constructed
 * and inspected, and the number filters are run once per locale, as their result depends on the
 * decimal separator.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "core/base/LocaleSettings.h"
#include "core/ui/FileDialogs.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/WidgetHelpers.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// Sends one wheel event straight to the target; a delta of 120 is one notch away from the user,
// -120 one towards. For a scrolling widget the target is its viewport, where Qt delivers wheel
// events.
void sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// Sends a press without a release. The text matters as much as the key code: line edits insert the
// text, so a printable key without it types nothing.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

// The parent owns the memo, so callers do not delete it. The size is set in pixels because
// QFont::pixelSize() returns -1 for a font set in points, and the tests compare that value.
KIVMemo* memoWithPixelFont(QWidget& parent, int pixels)
{
    auto* memo = new KIVMemo(&parent);
    QFont font = memo->font();
    font.setPixelSize(pixels);
    memo->setFont(font);
    return memo;
}

}  // namespace

TEST(KIVMemoZoom, CtrlWheelAndKeysChangeTheFontByOnePixel)
{
    QWidget parent;
    KIVMemo* memo = memoWithPixelFont(parent, 12);
    memo->setPlainText(QStringLiteral("line one\nline two"));
    QTextCursor cursor = memo->textCursor();
    // Position 5 is just before "one". Zooming must leave it there, although Up and Down would
    // normally move the cursor.
    cursor.setPosition(5);
    memo->setTextCursor(cursor);

    sendWheel(memo->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(memo->textCursor().position(), 5);

    // Shift is included because '+' needs it on many keyboards. From 13, this key and the next
    // make 15; Key_Down and the wheel then bring it back to 13.
    sendKey(memo, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"));
    sendKey(memo, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 15);
    sendKey(memo, Qt::Key_Down, Qt::ControlModifier);
    sendWheel(memo->viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(memo->toPlainText(), "line one\nline two");  // nothing typed
    EXPECT_EQ(memo->textCursor().position(), 5);

    // One pixel is the lower limit: QFont does not accept a pixel size of 0.
    KIVMemo* tiny = memoWithPixelFont(parent, 1);
    sendKey(tiny, Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    EXPECT_EQ(tiny->font().pixelSize(), 1);
}

TEST(KIVMemoZoom, WithoutCtrlItBehavesNormally)
{
    KIVMemo memo;
    memo.resize(200, 80);
    // A hundred lines in a memo 80 pixels high leave something to scroll. Showing it and
    // processing events lets the layout set the scroll range first.
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("line %1").arg(i);
    memo.setPlainText(lines.join('\n'));
    memo.show();
    QApplication::processEvents();
    const int pixels = memo.FontPixelHeight();

    sendWheel(memo.viewport(), -120, Qt::NoModifier);
    EXPECT_GT(memo.verticalScrollBar()->value(), 0);
    EXPECT_EQ(memo.FontPixelHeight(), pixels);

    memo.moveCursor(QTextCursor::End);
    sendKey(&memo, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    EXPECT_TRUE(memo.toPlainText().endsWith("line 99-"));
    EXPECT_EQ(memo.FontPixelHeight(), pixels);
}

TEST(WidgetHelpers, ReadOnlyLookAndWhatsThis)
{
    QLineEdit edit;
    SetEditReadOnly(&edit, true);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    SetEditReadOnly(&edit, false);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    QWidget form;
    form.setToolTip(QStringLiteral("form hint"));
    // The panel has no tool tip, so it must stay without a text and not take over the form's. The
    // label two levels down shows that the hints are copied through the whole tree.
    auto* panel = new QWidget(&form);
    auto* label = new QLabel(panel);
    label->setToolTip(QStringLiteral("deep hint"));
    AddWhatsThisHints(&form);
    EXPECT_EQ(form.whatsThis(), "form hint");
    EXPECT_EQ(panel->whatsThis(), "");
    EXPECT_EQ(label->whatsThis(), "deep hint");
}

TEST(WidgetHelpers, PanelColourOnlyChangesWhenTheDialogIsConfirmed)
{
    const QColor start(10, 20, 30);
    const struct { int result; QColor expected; } cases[] = {
        {QDialog::Rejected, start},
        {QDialog::Accepted, QColor(Qt::red)},
    };
    for (const auto& c : cases) {
        QWidget panel;
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, start);
        panel.setPalette(palette);
        QColor offered;
        // Registered before ChoosePanelColor, which opens the dialog. Red is set in both cases, so
        // the rejected one proves that a colour already picked is discarded. The cast to a
        // reference throws if another kind of dialog appears.
        Messages().expectDialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<QColorDialog&>(d);
            offered = dialog.currentColor();
            dialog.setCurrentColor(Qt::red);
            return c.result;
        });
        EXPECT_EQ(ChoosePanelColor(&panel), c.result == QDialog::Accepted);
        EXPECT_EQ(offered, start);
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.expected) << c.result;
    }
    EXPECT_EQ(Messages().dialogsRun(), (QStringList{"ColorDialog", "ColorDialog"}));
}

// A '.' or ',' typed into a number is its decimal mark under every locale:
// the number edits of the pages take it as the desktop's separator (a unit
// factor "2.54" typed on a German desktop was stored as 254).  What a
// number edit refuses is named beside it, never dropped without a word.
TEST(WidgetHelpers, NumericKeyFilters)
{
    const struct { const char* locale; QChar separator; } locales[] = {
        {"C", u'.'}, {"en_US", u'.'}, {"de_DE", u','}};
    for (const auto& l : locales) {
        SCOPED_TRACE(l.locale);
        // A named object, so the locale stays in force until the end of this pass.
        ScopedLocaleSettings pin{QString::fromLatin1(l.locale)};
        // The key each filter gives back: null when refused.
        const struct { char16_t key; QChar integer; QChar floating; } cases[] = {
            {u'7', u'7', u'7'}, {u'-', u'-', u'-'}, {u'\b', u'\b', u'\b'},
            {u'.', QChar(), l.separator}, {u',', QChar(), l.separator},
            {u'a', QChar(), QChar()}, {u'+', QChar(), QChar()}, {u'e', QChar(), QChar()},
        };
        for (const auto& c : cases) {
            // The filters change the character in place, so each gets its own copy.
            QChar i(c.key), f(c.key);
            FilterIntegerKey(i);
            FilterFloatKey(f);
            EXPECT_EQ(i, c.integer) << char(c.key);
            EXPECT_EQ(f, c.floating) << char(c.key);
        }

        // Typed into edits as a user types, key by key, with what each key
        // made the edit say (the tip shows a mark of its own before each).
        const auto typeInto = [](QLineEdit& edit, const char* keys) {
            // A marker shown before each key. If the tip still reads the same afterwards, the key
            // was taken silently; resetting it each time lets a repeated message count again.
            const QString quiet = QStringLiteral("(nothing said)");
            QStringList said;
            for (const char* k = keys; *k; ++k) {
                QToolTip::showText(QPoint(0, 0), quiet, &edit);
                sendKey(&edit, 0, Qt::NoModifier, QString(QLatin1Char(*k)));
                if (QToolTip::text() != quiet)
                    said << QToolTip::text();
            }
            QToolTip::hideText();
            return said;
        };
        const QString sep(l.separator);
        QLineEdit number;
        FilterFloatKey(&number);
        EXPECT_EQ(typeInto(number, "1a2.5"), QStringList{"'a' cannot be typed here: the box takes a number"});
        // The 'a' is dropped and the '.' becomes the separator: "12.5" under C, "12,5" under
        // de_DE.
        EXPECT_EQ(number.text(), "12" + sep + "5");
        number.clear();
        typeInto(number, "2,54");
        EXPECT_EQ(number.text(), "2" + sep + "54");
        // Editing keys pass.
        sendKey(&number, Qt::Key_Left, Qt::NoModifier);
        // Left puts the cursor between 5 and 4, so Backspace removes the 5 from "2.54".
        sendKey(&number, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        EXPECT_EQ(number.text(), "2" + sep + "4");

        QLineEdit whole;
        FilterIntegerKey(&whole);
        EXPECT_EQ(typeInto(whole, "1.5"),
                  QStringList{"'.' cannot be typed here: the box takes a whole number"});
        // The refused mark is left out and typing goes on, so "1.5" becomes 15.
        EXPECT_EQ(whole.text(), "15");

        // An edit that reads numbers among other texts takes every key.
        QLineEdit limit;
        FilterDecimalMark(&limit);
        EXPECT_EQ(typeInto(limit, "x1.5e3"), QStringList());
        EXPECT_EQ(limit.text(), "x1" + sep + "5e3");
    }
}

// The filter text is made of pairs, description|pattern, and each pair becomes one Qt name filter.
// "*.*" turns into "*", which in Qt also matches names without a dot.
TEST(FileDialogs, PromptReachesTheQtDialog)
{
    const FilePrompt prompt{QStringLiteral("Save project"),
                            QStringLiteral("Morvex 2 project (*.mx2)|*.mx2|All files (*.*)|*.*"),
                            QStringLiteral("mx2"), QDir::tempPath(), QStringLiteral("survey.mx2")};
    KIVSaveDialog save(prompt);
    EXPECT_EQ(save.windowTitle(), "Save project");
    EXPECT_EQ(save.nameFilters(), QStringList({"Morvex 2 project (*.mx2)", "All files (*)"}));
    EXPECT_EQ(save.defaultSuffix(), "mx2");
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));  // the program asks, once
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    // Both paths go through QDir, so a trailing slash in the temporary path makes no difference.
    EXPECT_EQ(save.directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());

    KIVOpenDialog open({QStringLiteral("Open"), QStringLiteral("Morvex 2 project (*.mx2)|*.mx2"),
                        QStringLiteral("mx2"), QDir::tempPath(), QString()});
    EXPECT_EQ(open.nameFilters(), QStringList({"Morvex 2 project (*.mx2)"}));
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
}
