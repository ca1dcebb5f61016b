#include "core/ui/WidgetHelpers.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLayout>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolTip>

#include "core/base/Error.h"
#include "core/base/ProcessHooks.h"
#include "core/base/LocaleSettings.h"
#include "core/text/StrUtils.h"
#include "core/ui/ModalDialogs.h"

namespace {

bool integerKeyAccepted(QChar key)
{
    return key == QLatin1Char('\b') || key == QLatin1Char('-') || (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
}

// The keys a number edit takes: whole numbers, numbers, or every key with
// a typed decimal mark made the locale's (an edit that reads numbers and
// refuses the rest when it is applied).
enum class NumberKeys { Whole, Number, AnyWithDecimalMark };

// The key as the edit takes it; null when it is refused.
QChar NumberKey(QChar key, NumberKeys keys)
{
    switch (keys) {
    case NumberKeys::Whole: FilterIntegerKey(key); break;
    case NumberKeys::Number: FilterFloatKey(key); break;
    case NumberKeys::AnyWithDecimalMark: key = DecimalKey(key); break;
    }
    return key;
}

// Keys typed into a number edit: a key it takes in another form reaches it
// in that form, and a key it refuses is named beside it, never dropped
// without a word.
class NumericKeyFilter : public QObject
{
public:
    NumericKeyFilter(QObject* parent, NumberKeys keys) : QObject(parent), m_keys(keys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return QObject::eventFilter(watched, event);
        QString taken;
        for (const QChar c : text) {
            const QChar k = NumberKey(c, m_keys);
            if (k.isNull()) {
                if (auto* widget = qobject_cast<QWidget*>(watched))
                    QToolTip::showText(widget->mapToGlobal(widget->rect().bottomLeft()),
                                       RefusedNumberKeyText(c, m_keys == NumberKeys::Whole), widget,
                                       widget->rect());
                return true;
            }
            taken += k;
        }
        if (taken == text)
            return QObject::eventFilter(watched, event);
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), taken, key->isAutoRepeat(),
                           static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }

private:
    NumberKeys m_keys;
};

void setBaseColor(QWidget* edit, QPalette::ColorRole from)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(from));
    edit->setPalette(palette);
}

}  // namespace

void SetEditReadOnly(QWidget* edit, bool readOnly)
{
    if (!edit)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        plain->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QTextEdit*>(edit))
        text->setReadOnly(readOnly);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->setReadOnly(readOnly);
    setBaseColor(edit, readOnly ? QPalette::Button : QPalette::Base);
}

bool ChoosePanelColor(QWidget* panel)
{
    if (!panel)
        return false;
    QColorDialog dialog(panel->palette().color(QPalette::Window), panel->window());
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // The current colour is the chosen one once the dialog is accepted.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, dialog.currentColor());
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return true;
}

void AddWhatsThisHints(QWidget* control)
{
    if (!control)
        return;
    control->setWhatsThis(control->toolTip());
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setWhatsThis(child->toolTip());
}

void FilterIntegerKey(QChar& key)
{
    if (!integerKeyAccepted(key))
        key = QChar();
}

void FilterFloatKey(QChar& key)
{
    key = DecimalKey(key);
    if (!integerKeyAccepted(key) && key != LocaleSettings::current().decimalSeparator)
        key = QChar();
}

void FilterIntegerKey(QWidget* edit)
{
    if (edit)
        edit->installEventFilter(new NumericKeyFilter(edit, NumberKeys::Whole));
}

void FilterFloatKey(QWidget* edit)
{
    if (edit)
        edit->installEventFilter(new NumericKeyFilter(edit, NumberKeys::Number));
}

QSpinBox* NewSpinBox(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    FilterIntegerKey(spin);
    return spin;
}

void FilterDecimalMark(QWidget* edit)
{
    if (edit)
        edit->installEventFilter(new NumericKeyFilter(edit, NumberKeys::AnyWithDecimalMark));
}

QString RefusedKeyText(QChar key)
{
    return QStringLiteral("'%1' cannot be typed in this cell").arg(key);
}

QString RefusedNumberKeyText(QChar key, bool whole)
{
    return QStringLiteral("'%1' cannot be typed here: the box takes %2")
        .arg(key, whole ? QStringLiteral("a whole number") : QStringLiteral("a number"));
}

void ShowRefusedKey(QWidget* widget, const QRect& cell, QChar key)
{
    if (!widget)
        return;
    QToolTip::showText(widget->mapToGlobal(cell.bottomLeft()), RefusedKeyText(key), widget, cell);
}

namespace {

// The edit's text read by Read; a text Read refuses leaves the focus on
// the edit.
template <class Read>
auto ReadEditOrFocus(QLineEdit* edit, Read read)
{
    try {
        return read(edit->text());
    } catch (const EConvertError&) {
        edit->setFocus();
        throw;
    }
}

}  // namespace

double EditFloat(QLineEdit* edit)
{
    return ReadEditOrFocus(edit, StrToFloat);
}

int EditInteger(QLineEdit* edit)
{
    return ReadEditOrFocus(edit, StrToInt);
}

void ReleaseWindowControl(QWidget* control)
{
    if (!control)
        return;
    control->hide();
    control->setParent(nullptr);
    control->deleteLater();
}

namespace {

// A window manager's icon, its close, maximise and minimise (or help)
// buttons and the margins around the title.
constexpr int kTitleBarFurniture = 124;
// A window's frame and title bar around its inside.
constexpr QSize kWindowFrame{8, 38};

}  // namespace

int TitleBarLeastWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarFurniture;
}

void FitTitle(QWidget& window)
{
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const int need = TitleBarLeastWidth(window.windowTitle());
    if (window.width() >= need)
        return;
    if (window.maximumWidth() < need)
        window.setMaximumWidth(need);
    window.resize(need, window.height());
}

namespace {

ScreenAreaFn& ScreenAreaHook()
{
    static ProcessHook<ScreenAreaFn> fn;
    return *fn;
}

}  // namespace

QRect ScreenArea(const QWidget* window)
{
    if (ScreenAreaHook())
        return ScreenAreaHook()(window);
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry();
}

void SetScreenAreaHook(ScreenAreaFn area)
{
    ScreenAreaHook() = std::move(area);
}

QSize ScreenRoom(const QWidget* window)
{
    return ScreenArea(window).size() - kWindowFrame;
}

void KeepOnScreen(QWidget& window)
{
    const QRect area = ScreenArea(&window);
    // The frame a window manager draws, where it has not drawn one yet: the
    // title bar above, thin edges on the other sides.
    const int edge = kWindowFrame.width() / 2;
    QMargins frame(edge, kWindowFrame.height() - edge, edge, edge);
    const QRect drawn = window.frameGeometry();
    const QRect inside = window.geometry();
    frame = frame | QMargins(inside.left() - drawn.left(), inside.top() - drawn.top(),
                             drawn.right() - inside.right(), drawn.bottom() - inside.bottom());
    const QRect outer = inside.marginsAdded(frame);
    QPoint shift;
    shift.setX(std::max(area.left() - outer.left(), std::min(0, area.right() - outer.right())));
    shift.setY(std::max(area.top() - outer.top(), std::min(0, area.bottom() - outer.bottom())));
    if (outer.width() > area.width())
        shift.setX(area.left() - outer.left());
    if (outer.height() > area.height())
        shift.setY(area.top() - outer.top());
    if (!shift.isNull())
        window.move(window.pos() + shift);
}

void CentreOnScreen(QWidget& window)
{
    window.move(ScreenArea(&window).center() - window.rect().center());
    KeepOnScreen(window);
}

QScrollArea* NewPageScrollArea(QWidget* parent, QWidget* page)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    // A widget moved into another loses its focus child.
    QWidget* focus = page->focusWidget();
    area->setWidget(page);
    if (focus && page->isAncestorOf(focus))
        focus->setFocus();
    // An edit given its value shows it from its start: a number too long
    // for the edit must not read as its last digits.
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        edit->setCursorPosition(0);
    return area;
}

QSize PageLeastSize(QWidget* page)
{
    // A page not shown yet measures as its controls will be drawn: their
    // style's fonts and margins count.
    page->ensurePolished();
    QSize least = page->minimumSize().expandedTo(page->minimumSizeHint());
    // Texts that wrap may need more height at that width than the least
    // size says: a scroll area would scroll them.
    if (page->hasHeightForWidth())
        least.setHeight(std::max(least.height(), page->heightForWidth(least.width())));
    return least;
}

void SetPageAreaLeast(QScrollArea* area, const QSize& size, QWidget* window)
{
    area->setMinimumSize(size);
    // A hidden widget tells neither its parent's layout nor the size cache
    // its parent keeps of it.
    for (QWidget* p = area->parentWidget(); p && p != window; p = p->parentWidget()) {
        p->updateGeometry();
        if (p->layout())
            p->layout()->invalidate();
    }
    if (window->layout())
        window->layout()->invalidate();
}

void FitListColumns(QTreeView* list)
{
    const QHeaderView* header = list->header();
    int width = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (!header->isSectionHidden(i))
            width += header->sectionSize(i);
    }
    list->setMinimumWidth(width + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
}
