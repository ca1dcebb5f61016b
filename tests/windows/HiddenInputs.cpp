/*
 * Walks a live widget tree, measures each control against its surroundings and its text, and
 * returns the faults as lines of text; an empty list means nothing was found. HiddenInputs looks
 * at the window as it stands, then again with each enabled tab brought to the front, and puts the
 * tabs back. CheckShownWindow builds on it: it shows the window, adds the hook, screen and scroll
 * area checks, and repeats the look at a smaller size when the window is too large for the room.
 * The numbers come from real geometry, so showing, resizing or switching a tab must be followed by
 * Settle before anything is measured.
 */
#include "tests/windows/HiddenInputs.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMargins>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include "core/base/ProcessHooks.h"
#include "core/ui/WidgetHelpers.h"
#include "tests/support/TestPictures.h"

namespace {

// An Input is checked only while enabled, a Caption even when disabled. None takes no part in the
// checks, not even as something that covers another control.
enum class Role { None, Input, Caption };

// The doubled ampersand is parked as character 1 while single ones are removed, since removing
// first would lose both. "Save && &Quit" thus becomes "Save & Quit".
QString WithoutMnemonics(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// Makes a text fit for a one-line fault: line breaks and runs of blanks become one space, and a
// text over 40 characters keeps its first 37 plus three dots, so it is again 40 long.
QString Shown(const QString& text)
{
    QString one = WithoutMnemonics(text).simplified();
    if (one.size() > 40)
        one = one.left(37) + QStringLiteral("...");
    return QLatin1Char('"') + one + QLatin1Char('"');
}

QString SizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// A control that is part of another (the edit of a spin box, the scroll
// bars of a grid, the buttons of a tab bar) is that control's business; so
// are the windows of a workspace, which are checked as windows.
bool IsPartOfAnother(const QWidget* w, const QWidget* window)
{
    // Qt gives its internal helper widgets names that start with "qt_". Labels are let through
    // because the text of a message box is such a label, and the user has to read it.
    if (w->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<const QLabel*>(w))
        return true;
    // child trails p by one step, so the loop still examines the window itself as a parent and
    // stops after it.
    const QWidget* child = w;
    for (const QWidget* p = w->parentWidget(); p && child != window; child = p, p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p) ||
            qobject_cast<const QAbstractSlider*>(p) || qobject_cast<const QMdiArea*>(p))
            return true;
        // Whatever lies in a grid, list or text edit is part of it. A plain scroll area is
        // different: what lies on its viewport is a page of controls to be checked one by one,
        // while its scroll bars do not come through the viewport and stay part of the area.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p)) {
            const bool pageOfScrollArea = qobject_cast<const QScrollArea*>(area) && child == area->viewport();
            if (!pageOfScrollArea)
                return true;
        }
    }
    return false;
}

// A label or group box without text has nothing to read and may lie under other controls by design
// of a form, so it gets no role. Plain containers fall through to None as well; their children are
// looked at on their own.
Role RoleOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text().trimmed().isEmpty() ? Role::None : Role::Caption;
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title().trimmed().isEmpty() ? Role::None : Role::Caption;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return Role::Input;
    return Role::None;
}

// The captions of the tabs the control lies on, outermost first.
QString TabPath(const QWidget* w, const QWidget* window)
{
    QStringList path;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        // A tab widget keeps its pages in an inner stacked widget, so a page is recognised by its
        // parent being the stack and its grandparent the tab widget.
        auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget());
        auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs) {
            const int index = tabs->indexOf(const_cast<QWidget*>(p));
            // The walk goes from the inside out, so each caption found goes in front of those
            // before it.
            if (index >= 0)
                path.prepend(WithoutMnemonics(tabs->tabText(index)));
        }
    }
    return path.join(QLatin1String(" / "));
}

QString OwnText(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return QString();
}

// The control's object name, else its class and caption, the caption of
// the label that names it, or the control it lies in.
QString Describe(const QWidget* w, const QWidget* window)
{
    const QString text = OwnText(w);
    QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) {
        name = QString::fromLatin1(w->metaObject()->className());
        QString detail;
        if (!text.trimmed().isEmpty())
            detail = QLatin1Char(' ') + Shown(text);
        // The first label whose buddy is this control gives the name. Once detail is filled, by
        // the control's own text or by a label, later labels change nothing.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (detail.isEmpty() && label->buddy() == w)
                detail = QStringLiteral(" of ") + Shown(label->text());
        }
        const QWidget* parent = w->parentWidget();
        // The recursion ends at the window. The parent's description may begin with its tab path,
        // which is added below for this control anyway, so only its last part is kept: "General /
        // box" gives " in box".
        if (detail.isEmpty() && parent && parent != window)
            detail = QStringLiteral(" in ") + Describe(parent, window).section(QLatin1String(" / "), -1);
        name += detail;
    } else if (!text.trimmed().isEmpty()) {
        name += QLatin1Char(' ') + Shown(text);
    }
    const QString tabs = TabPath(w, window);
    return tabs.isEmpty() ? name : tabs + QStringLiteral(" / ") + name;
}

// The area must have a page; the caller makes sure of it. In each direction the page either fits
// or the scroll bar must be allowed to show and have range enough: a page 500 px high in a view of
// 300 needs a range of at least 200.
bool CanScrollOver(const QScrollArea* area)
{
    const QWidget* page = area->widget();
    const QSize view = area->viewport()->size();
    auto reaches = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy, int beyond) {
        return beyond <= 0 || (policy != Qt::ScrollBarAlwaysOff && bar->maximum() - bar->minimum() >= beyond);
    };
    return reaches(area->verticalScrollBar(), area->verticalScrollBarPolicy(), page->height() - view.height()) &&
           reaches(area->horizontalScrollBar(), area->horizontalScrollBarPolicy(), page->width() - view.width());
}

// Empty when the control can be brought fully into view, else why not.
QString Unreachable(const QWidget* w, const QWidget* window)
{
    if (w->width() <= 0 || w->height() <= 0)
        return QStringLiteral("has no room (%1)").arg(SizeText(w->size()));
    const QWidget* child = w;
    // r is the control's rectangle in the coordinates of child, and moves up with it one parent at
    // a time.
    QRect r = w->rect();
    while (child != window) {
        const QWidget* parent = child->parentWidget();
        if (!parent)
            break;
        // This must come before the tests below, which compare r with the parent's own rectangle.
        r.translate(child->pos());
        // The page of a scroll area may be larger than the viewport, so lying outside the viewport
        // is no fault as long as the area can scroll that far.
        if (auto* area = qobject_cast<const QScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent && area->widget() == child) {
            if (!CanScrollOver(area))
                return QStringLiteral("lies in %1, which cannot scroll to it").arg(Describe(area, window));
            // With scrolling settled, the control can be seen wherever the area can, so the walk
            // goes on with the whole area in place of the control.
            child = area;
            r = area->rect();
            continue;
        }
        // The nearest parent that cuts the control is reported and the walk ends there. The
        // position is turned into window coordinates, so it can be found in a picture of the
        // window.
        if (!parent->rect().contains(r)) {
            const QRect in = QRect(parent->mapTo(window, r.topLeft()), r.size());
            return QStringLiteral("cut by %1 (at %2,%3 size %4 in a %5 area)")
                .arg(Describe(parent, window))
                .arg(in.x())
                .arg(in.y())
                .arg(SizeText(r.size()))
                .arg(SizeText(parent->size()));
        }
        child = parent;
    }
    return QString();
}

// The part of the control the user sees now, in window coordinates.
QRect VisiblePart(const QWidget* w, const QWidget* window, QRect r)
{
    // Each step shifts the rectangle into the parent and clips it there. A control scrolled out of
    // view ends up with an empty rectangle and therefore overlaps nothing.
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        r.translate(p->pos());
        if (const QWidget* parent = p->parentWidget())
            r &= parent->rect();
    }
    return r;
}

// Controls can be laid over a group box as its siblings instead of its children. With its full
// rectangle the box would then seem to overlap each of them.
QRect CoveringRect(const QWidget* w, const QWidget* window)
{
    if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        // A group box covers only its title; the rest is its contents.
        const int titleWidth = box->fontMetrics().horizontalAdvance(WithoutMnemonics(box->title())) + 16;
        return VisiblePart(w, window, QRect(0, 0, std::min(titleWidth, box->width()), box->fontMetrics().height()));
    }
    return VisiblePart(w, window, w->rect());
}

// The least width that shows the text with its icon, margin and frame. The size hint is not used
// here, because a style may ask for push buttons wider than their text. Without text the need is
// 0, which no width falls short of.
int PushButtonTextNeed(const QAbstractButton* button)
{
    const QString text = WithoutMnemonics(button->text());
    if (text.isEmpty())
        return 0;
    int need = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    const QStyle* style = button->style();
    need += style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
            2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return need;
}

QString CaptionCut(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        // A wrapping label can trade width for height, so the question is only whether it is high
        // enough at the width it has now.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                return QStringLiteral("text %1 wraps to %2 px in a %3 px high label")
                    .arg(Shown(label->text()))
                    .arg(need)
                    .arg(label->height());
            return QString();
        }
        const QSize need = label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            return QStringLiteral("text %1 needs %2, has %3")
                .arg(Shown(label->text()), SizeText(need), SizeText(label->size()));
        return QString();
    }
    // These come before the general button case, since their size hint includes the box or circle
    // beside the text, which PushButtonTextNeed does not count.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* button = static_cast<const QAbstractButton*>(w);
        const QSize need = button->sizeHint();
        if (!button->text().isEmpty() && (need.width() > button->width() || need.height() > button->height()))
            return QStringLiteral("text %1 needs %2, has %3")
                .arg(Shown(button->text()), SizeText(need), SizeText(button->size()));
        return QString();
    }
    if (auto* tool = qobject_cast<const QToolButton*>(w);
        tool && ((tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) ||
                 tool->arrowType() != Qt::NoArrow))
        return QString();  // it shows its icon or arrow, its text is its tool tip
    // Push buttons and those tool buttons that show their text arrive here; only their width is
    // judged.
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const int need = PushButtonTextNeed(button);
        if (need > button->width())
            return QStringLiteral("text %1 needs %2 px, has %3").arg(Shown(button->text())).arg(need).arg(button->width());
        return QString();
    }
    if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        const int need = box->fontMetrics().horizontalAdvance(WithoutMnemonics(box->title())) + 8;
        if (need > box->width())
            return QStringLiteral("title %1 needs %2 px, has %3").arg(Shown(box->title())).arg(need).arg(box->width());
    }
    return QString();
}

// Column titles wider than their columns.  A table window's grid is left
// out: its columns are as wide as the table's stored display widths, and
// the user sizes them.
QStringList CutColumnTitles(const QAbstractItemView* view)
{
    QStringList cut;
    if (view->inherits("KIVDBGrid"))
        return cut;
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(view))
        header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<const QTreeView*>(view))
        header = tree->header();
    // Views other than tables and trees leave the header null, and without a model there are no
    // titles to measure.
    if (!header || header->isHidden() || !view->model())
        return cut;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont font = header->font();
    // A model may give its titles a font of its own. It is asked for the first column only, and
    // the answer is used for all of them.
    const QVariant modelFont = view->model()->headerData(0, Qt::Horizontal, Qt::FontRole);
    if (modelFont.canConvert<QFont>())
        font = modelFont.value<QFont>();
    const QFontMetrics metrics(font);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || header->sectionSize(i) <= 0)
            continue;
        const QString title = view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        int need = 0;
        // A title with line breaks needs only the width of its widest line.
        for (const QString& line : title.split(QLatin1Char('\n')))
            need = std::max(need, metrics.horizontalAdvance(line));
        if (need == 0)
            continue;
        // The margin is added after the test for empty titles, so a column without a title is
        // never reported for its margin alone.
        need += margin;
        // The sort arrow takes room only in the column that is sorted.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
            need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        if (need > header->sectionSize(i))
            cut << QStringLiteral("column title %1 needs %2 px, has %3")
                       .arg(Shown(title))
                       .arg(need)
                       .arg(header->sectionSize(i));
    }
    return cut;
}

// A list (not a grid of many columns) shows its columns side by side
// without scrolling, and its items whole: a list that wraps its items'
// words shows an item whole when each of its lines fits.
QStringList CutListEntries(const QAbstractItemView* view)
{
    QStringList cut;
    if (auto* tree = qobject_cast<const QTreeView*>(view)) {
        const QHeaderView* header = tree->header();
        // One pixel of excess is let pass. The header's length is the sum of its columns, so a
        // tree is judged by its columns and its entries are not measured.
        if (!header->isHidden() && header->length() > tree->viewport()->width() + 1)
            cut << QStringLiteral("its columns need %1 px, it shows %2")
                       .arg(header->length())
                       .arg(tree->viewport()->width());
        return cut;
    }
    auto* list = qobject_cast<const QListView*>(view);
    // A table is not a list view and leaves here with no fault, as do icon views and lists that
    // flow into several columns.
    if (!list || !list->model() || list->viewMode() != QListView::ListMode || list->isWrapping())
        return cut;
    // The delegate sizes an item from this option, so it must carry the list's font and icon size,
    // or the widths would be those of a default item.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.decorationSize = list->iconSize();
    option.features = QStyleOptionViewItem::HasDisplay;
    if (list->wordWrap()) {
        option.features |= QStyleOptionViewItem::WrapText;
        // The delegate takes the width to wrap at from the rectangle; without it, a long item
        // would be measured as one unbroken line.
        option.rect.setWidth(list->viewport()->width());
    }
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = list->model()->index(row, list->modelColumn(), list->rootIndex());
        const int need = list->itemDelegateForIndex(index)->sizeHint(option, index).width();
        if (need > list->viewport()->width())
            cut << QStringLiteral("item %1 needs %2 px, the list shows %3")
                       .arg(Shown(index.data().toString()))
                       .arg(need)
                       .arg(list->viewport()->width());
    }
    return cut;
}

// Compares the size with the minimum size hint. A widget that has no such hint returns -1 by -1,
// which no size falls below.
QString Squeezed(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QAbstractButton*>(w))
        return QString();  // their captions are measured
    QSize need = w->minimumSizeHint();
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        need.setWidth(0);  // their text scrolls or elides, the list opens wide
    if (w->width() < need.width() || w->height() < need.height())
        return QStringLiteral("squeezed to %1, needs %2").arg(SizeText(w->size()), SizeText(need));
    return QString();
}

// An edit shows its value from the start: one scrolled to its end reads
// "0393700787401575" for "0.0393700787401575".  The edit keeps its cursor in
// view, so the start is out of view when the text before the cursor is wider
// than the edit's inside.
QString StartOutOfView(const QWidget* w)
{
    auto* edit = qobject_cast<const QLineEdit*>(w);
    if (!edit)
        return QString();
    // The displayed text is measured, so a password counts with its mask characters.
    const QString text = edit->displayText();
    const int before = edit->fontMetrics().horizontalAdvance(text.left(edit->cursorPosition()));
    const QMargins margins = edit->textMargins();
    // The frame and the two pixels Qt keeps free beside the text.
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    // An edit 100 px wide with a frame of 2 and no margins has 100 - 4 - 4 = 92 px inside. With 95
    // px of text before the cursor the start is out of view; with the cursor at the front, before
    // is 0 and any such edit passes.
    const int inside = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
    if (before <= inside)
        return QString();
    return QStringLiteral("shows the end of its value %1, not its start").arg(Shown(text));
}

bool IsAncestorOf(const QWidget* ancestor, const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == ancestor)
            return true;
    return false;
}

// Laying out one widget can change the size hints of another and post a new layout request, so the
// events are sent in several rounds. The number is fixed, so a window that keeps posting events
// cannot hold the test up here.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

// Works in two passes: each control on its own first, then the controls in pairs. It sees only
// what is visible at the moment, which is why CheckEveryTab calls it again for other tabs.
void CheckAsShown(QWidget& window, QStringList& faults)
{
    // Keeps the name and the visible rectangle, so that the comparison in pairs need not walk the
    // parents again.
    struct Checked
    {
        const QWidget* widget;
        QString name;
        QRect cover;
    };
    QList<Checked> checked;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Visibility is asked relative to the window, so controls on tab pages at the back are
        // passed over.
        if (w->isWindow() || !w->isVisibleTo(&window) || IsPartOfAnother(w, &window))
            continue;
        const Role role = RoleOf(w);
        if (role == Role::None || (role == Role::Input && !w->isEnabled()))
            continue;
        const QString name = Describe(w, &window);
        // One control can have several faults, and each becomes a line of its own.
        QStringList what;
        if (const QString why = Unreachable(w, &window); !why.isEmpty())
            what << why;
        if (const QString why = Squeezed(w); !why.isEmpty())
            what << why;
        if (const QString why = CaptionCut(w); !why.isEmpty())
            what << why;
        if (const QString why = StartOutOfView(w); !why.isEmpty())
            what << why;
        if (auto* view = qobject_cast<const QAbstractItemView*>(w))
            what << CutColumnTitles(view) << CutListEntries(view);
        for (const QString& why : what)
            faults << name + QStringLiteral(": ") + why;
        // A control with faults is still recorded, since it may also cover another.
        checked.append({w, name, CoveringRect(w, &window)});
    }
    for (int i = 0; i < checked.size(); ++i) {
        // Starting at i + 1 compares each pair once and no control with itself.
        for (int j = i + 1; j < checked.size(); ++j) {
            const Checked& a = checked.at(i);
            const Checked& b = checked.at(j);
            // A control inside another, such as an edit in a group box, shares its area by nature.
            if (IsAncestorOf(a.widget, b.widget) || IsAncestorOf(b.widget, a.widget))
                continue;
            const QRect both = a.cover & b.cover;
            // Controls that share a single row or column of pixels pass: 80 x 1 in common is no
            // overlap, 2 x 2 is.
            if (both.width() > 1 && both.height() > 1)
                faults << a.name + QStringLiteral(": overlaps ") + b.name;
        }
    }
    // A widget embedded in another has no title bar, so its title is not measured.
    if (window.isWindow()) {
        const int need = TitleBarLeastWidth(window.windowTitle());
        if (window.width() < need)
            faults << QStringLiteral("title %1: needs a %2 px wide window, has %3")
                          .arg(Shown(window.windowTitle()))
                          .arg(need)
                          .arg(window.width());
    }
}

// Looks at the window with every tab of the tab widgets in Scope current
// in turn, the tab widgets inside those tabs included.
void CheckEveryTab(QWidget& window, QWidget& scope, QStringList& faults)
{
    // Only the outermost tab widgets are gathered. Those nested in a page are reached by the
    // recursion, at the time their page is in front and has been laid out.
    QList<QTabWidget*> outermost;
    for (QTabWidget* tabs : scope.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&window))
            continue;
        bool nested = false;
        // The walk stops at scope, so a tab widget that itself holds scope does not make those
        // inside it count as nested.
        for (QWidget* p = tabs->parentWidget(); p && p != &scope; p = p->parentWidget())
            if (qobject_cast<QTabWidget*>(p))
                nested = true;
        if (!nested)
            outermost << tabs;
    }
    for (QTabWidget* tabs : outermost) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            // The tab that was current has been looked at by the caller already. Its page is still
            // searched below, for the other tabs of the tab widgets inside it.
            if (i != current) {
                tabs->setCurrentIndex(i);
                Settle();
                // The whole window is checked, not just the page, because a new page can change
                // the layout around it.
                CheckAsShown(window, faults);
            }
            if (QWidget* page = tabs->widget(i))
                CheckEveryTab(window, *page, faults);
        }
        // Puts the tab back, so the window leaves the check as it came and the next tab widget is
        // seen beside the original page.
        tabs->setCurrentIndex(current);
        Settle();
    }
}

}  // namespace

QStringList HiddenInputs(QWidget& window)
{
    Settle();
    QStringList faults;
    CheckAsShown(window, faults);
    CheckEveryTab(window, window, faults);
    // Controls outside the tabs are looked at again for each tab and give the same line each time.
    faults.removeDuplicates();
    return faults;
}

namespace {

// A panel of 32 px, a title bar of 30 px and frames of 4 px.
constexpr int kPanel = 32;
// The order is left, top, right, bottom, so the 30 px of the title bar are the top margin.
constexpr QMargins kFrame{4, 30, 4, 4};

}  // namespace

// Comes to 1366 - 4 - 4 = 1358 by 768 - 32 - 30 - 4 = 702.
QSize LaptopRoom()
{
    return {1366 - kFrame.left() - kFrame.right(), 768 - kPanel - kFrame.top() - kFrame.bottom()};
}

ScopedScreen::ScopedScreen(QSize size)
{
    // The member m_hooks is constructed before this body runs, so it is in place when the hook is
    // set. Size is captured by value because the hook is called after the constructor has
    // returned. A size of 1366 x 768 gives windows the area 1366 x 736 at the origin, whichever
    // widget asks.
    SetScreenAreaHook([size](const QWidget*) { return QRect(QPoint(0, 0), size - QSize(0, kPanel)); });
}

QString OffScreen(const QWidget& window)
{
    const QRect screen = ScreenArea(&window);
    const QRect outer = window.frameGeometry();
    if (screen.contains(outer))
        return QString();
    // The panel is added back to name the full screen: an area 736 high is reported as 768. The
    // right and bottom edges get 1 added because QRect counts the last pixel inside: a width of
    // 1366 from 0 has its right at 1365.
    return QStringLiteral("lies off the %1 x %2 screen (with its frame at %3,%4 to %5,%6; the screen ends at %7,%8)")
        .arg(screen.width())
        .arg(screen.height() + kPanel)
        .arg(outer.left())
        .arg(outer.top())
        .arg(outer.right() + 1)
        .arg(outer.bottom() + 1)
        .arg(screen.right() + 1)
        .arg(screen.bottom() + 1);
}

namespace {

// A window opens large enough for its pages where the screen has room: a
// page that scrolls in a window the screen could have made large enough is
// a fault.
QStringList ScrollsWithRoom(QWidget& window, const QString& name)
{
    QStringList faults;
    const QSize room = ScreenArea(&window).size().shrunkBy(kFrame);
    for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
        const QWidget* page = area->widget();
        // Only areas that resize their page are judged, since there the page's minimum size
        // decides whether it scrolls.
        if (!page || !area->isVisibleTo(&window) || !area->widgetResizable())
            continue;
        const QSize need = page->minimumSize().expandedTo(page->minimumSizeHint());
        const QSize more = need - area->viewport()->size();
        if (more.width() <= 0 && more.height() <= 0)
            continue;
        // Spare room in one direction must not shrink the window, so negative amounts become 0. A
        // page that needs 600 x 600 in a 700 x 500 viewport lacks -100 x 100; a 720 x 560 window
        // would have to be 720 x 660, which fits a room of 1358 x 702, so it is a fault.
        const QSize wanted = window.size() + more.expandedTo(QSize(0, 0));
        if (wanted.width() <= room.width() && wanted.height() <= room.height())
            faults << name + QStringLiteral(" / ") + Describe(page, &window) +
                          QStringLiteral(": scrolls (needs %1, shows %2) in a %3 window on a screen with room for it")
                              .arg(SizeText(need), SizeText(area->viewport()->size()), SizeText(window.size()));
    }
    return faults;
}

}  // namespace

QStringList CheckShownWindow(QWidget& window, const QString& name, const QString& picture)
{
    window.show();
    Settle();
    QStringList faults;
    // Asked after the window was shown, so a hook set during showing counts too. Without a watch
    // alive this check is left out.
    if (TProcessHookWatch* watch = TProcessHookWatch::Current())
        faults << watch->Check(name);
    for (const QString& fault : HiddenInputs(window))
        faults << name + QStringLiteral(" / ") + fault;
    if (const QString where = OffScreen(window); !where.isEmpty())
        faults << name + QStringLiteral(": ") + where;
    faults << ScrollsWithRoom(window, name);
    // The picture is taken before the resize below, so it shows the window at its opening size.
    if (!picture.isEmpty())
        KeepPicture(window.grab(), picture + QStringLiteral(".png"));
    const QRect screen = ScreenArea(&window);
    const QSize room = screen.size().shrunkBy(kFrame);
    // A window that already fits the room would not change, so there is no second look.
    if (window.width() <= room.width() && window.height() <= room.height())
        return faults;
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (least.width() > room.width() || least.height() > room.height())
        faults << name + QStringLiteral(": needs at least %1, more than a %2 x %3 screen leaves (%4)")
                             .arg(SizeText(least))
                             .arg(screen.width())
                             .arg(screen.height() + kPanel)
                             .arg(SizeText(room));
    // The minimum is applied last and wins over the room: a 1500 x 900 window with a minimum of
    // 800 x 750 and a room of 1358 x 702 becomes 1358 x 750.
    window.resize(window.size().boundedTo(room).expandedTo(least));
    Settle();
    for (const QString& fault : HiddenInputs(window))
        faults << name + QStringLiteral(" at ") + SizeText(window.size()) + QStringLiteral(" / ") + fault;
    if (!picture.isEmpty())
        KeepPicture(window.grab(), picture + QStringLiteral("_laptop.png"));
    return faults;
}

std::function<int(QDialog&)> CheckDialog(QStringList& faults, const QString& name, const QString& picture,
                                         int result)
{
    // The list of faults is held by reference and must outlive the returned function; the names
    // and the result are copied. The dialog is hidden here because CheckShownWindow leaves it
    // shown.
    return [&faults, name, picture, result](QDialog& dialog) {
        faults << CheckShownWindow(dialog, name, picture);
        dialog.hide();
        return result;
    };
}

namespace {

// Returns a reference to the one shared pointer, so that the constructor and destructor can assign
// through it.
TProcessHookWatch*& CurrentWatch()
{
    static TProcessHookWatch* current = nullptr;
    return current;
}

}  // namespace

// The watch that was current is remembered in m_outer before this one takes its place, so nested
// watches form a chain.
TProcessHookWatch::TProcessHookWatch()
    : m_snapshot(std::make_unique<ProcessHooksSnapshot>()), m_outer(CurrentWatch())
{
    CurrentWatch() = this;
}

// Makes the outer watch current again. This holds only when watches end in the reverse order of
// their making, as local variables do.
TProcessHookWatch::~TProcessHookWatch()
{
    CurrentWatch() = m_outer;
}

QStringList TProcessHookWatch::Check(const QString& name)
{
    // The answer must be read before the snapshot is replaced. The new snapshot is taken even when
    // nothing changed, so a hook is charged to one window and not to those checked after it.
    const bool changed = m_snapshot->Changed();
    m_snapshot = std::make_unique<ProcessHooksSnapshot>();
    if (!changed)
        return {};
    return {name + QStringLiteral(": a process-wide hook was set while the window was made or shown")};
}

TProcessHookWatch* TProcessHookWatch::Current()
{
    return CurrentWatch();
}
