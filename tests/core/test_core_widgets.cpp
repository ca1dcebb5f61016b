#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/base/LocaleSettings.h"
#include "core/ui/FileDialogs.h"
#include "core/ui/KIVMemo.h"
#include "core/ui/WidgetHelpers.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

void sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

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
    cursor.setPosition(5);
    memo->setTextCursor(cursor);

    sendWheel(memo->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(memo->textCursor().position(), 5);

    sendKey(memo, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"));
    sendKey(memo, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 15);
    sendKey(memo, Qt::Key_Down, Qt::ControlModifier);
    sendWheel(memo->viewport(), -120, Qt::ControlModifier);
    EXPECT_EQ(memo->font().pixelSize(), 13);
    EXPECT_EQ(memo->toPlainText(), "line one\nline two");  // nothing typed
    EXPECT_EQ(memo->textCursor().position(), 5);

    KIVMemo* tiny = memoWithPixelFont(parent, 1);
    sendKey(tiny, Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    EXPECT_EQ(tiny->font().pixelSize(), 1);
}

TEST(KIVMemoZoom, WithoutCtrlItBehavesNormally)
{
    KIVMemo memo;
    memo.resize(200, 80);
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

TEST(WidgetHelpers, NumericKeyFilters)
{
    const struct { char16_t key; bool integer; bool floating; } cases[] = {
        {u'7', true, true}, {u'-', true, true}, {u'\b', true, true},
        {u'.', false, true}, {u',', false, false}, {u'a', false, false}, {u'+', false, false},
    };
    for (const auto& c : cases) {
        QChar i(c.key), f(c.key);
        FilterIntegerKey(i);
        FilterFloatKey(f);
        EXPECT_EQ(i == QChar(c.key), c.integer) << char(c.key);
        EXPECT_EQ(f == QChar(c.key), c.floating) << char(c.key);
        if (!c.integer) {
            EXPECT_TRUE(i.isNull());
        }
    }
    {
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        QChar comma(u','), dot(u'.');
        FilterFloatKey(comma);
        FilterFloatKey(dot);
        EXPECT_EQ(comma, QChar(u','));
        EXPECT_TRUE(dot.isNull());
    }

    // On an edit: printable keys outside the set are dropped, editing keys pass.
    QLineEdit edit;
    FilterFloatKey(&edit);
    for (const char* text : {"1", "a", "2", ".", "x", "5"})
        sendKey(&edit, 0, Qt::NoModifier, QString::fromLatin1(text));
    EXPECT_EQ(edit.text(), "12.5");
    sendKey(&edit, Qt::Key_Left, Qt::NoModifier);
    sendKey(&edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(edit.text(), "125");
}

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
    EXPECT_EQ(save.directory().absolutePath(), QDir(QDir::tempPath()).absolutePath());

    KIVOpenDialog open({QStringLiteral("Open"), QStringLiteral("Morvex 2 project (*.mx2)|*.mx2"),
                        QStringLiteral("mx2"), QDir::tempPath(), QString()});
    EXPECT_EQ(open.nameFilters(), QStringList({"Morvex 2 project (*.mx2)"}));
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
}
