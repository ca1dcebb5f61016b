#pragma once

#include <QPlainTextEdit>

// A memo whose text zooms: with Ctrl held, the wheel turned up, '+' or Up
// makes the font one pixel higher; the wheel turned down, '-' or Down one
// pixel lower (never below 1 px).  The caret keeps its position and the
// event is consumed.  Without Ctrl the memo behaves as a plain text edit.
class KIVMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit KIVMemo(QWidget* parent = nullptr);

    // The font height in pixels.
    int FontPixelHeight() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void zoom(int step);
};
