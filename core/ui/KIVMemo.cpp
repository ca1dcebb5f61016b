/*
 * Changes the memo's font size in whole pixels from the keyboard and the wheel. Both handlers end
 * in zoom when Ctrl is held and leave other input to the plain text edit.
 */
#include "core/ui/KIVMemo.h"

#include <algorithm>

#include <QFontInfo>
#include <QKeyEvent>
#include <QWheelEvent>

KIVMemo::KIVMemo(QWidget* parent) : QPlainTextEdit(parent) {}

int KIVMemo::FontPixelHeight() const
{
    // A font set in points reports -1 here; QFontInfo then gives the pixel size actually used.
    const int pixels = font().pixelSize();
    return pixels > 0 ? pixels : QFontInfo(font()).pixelSize();
}

void KIVMemo::zoom(int step)
{
    const int position = textCursor().position();
    const int anchor = textCursor().anchor();
    QFont f = font();
    f.setPixelSize(std::max(1, FontPixelHeight() + step));
    setFont(f);
    QTextCursor cursor = textCursor();
    // Anchor first, then position with KeepAnchor, which restores a selection together with its
    // direction.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void KIVMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Up:
            zoom(1);
            event->accept();
            return;
        case Qt::Key_Minus:
        case Qt::Key_Down:
            zoom(-1);
            event->accept();
            return;
        default:
            break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void KIVMemo::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        // However large the turn, one event is one step; a purely horizontal turn changes nothing
        // but is still consumed.
        if (delta != 0)
            zoom(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QPlainTextEdit::wheelEvent(event);
}
