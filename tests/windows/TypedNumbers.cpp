/*
 * Sends keys to line edits one at a time and records what each edit shows and says.
 * TypeIntoEveryEdit filters the edits LineEditsOf finds, types through TypeInto and puts the old
 * text back; SilentlyDropped then judges the records alone, without the window. What an edit says
 * is read from the application's single tooltip, so edits must be typed into one after another.
 */
#include "tests/windows/TypedNumbers.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

// An edit with its own name is called just that; an unnamed one gets its class after its named
// ancestors, as in "Dialog/grid/QLineEdit".
QString EditName(const QLineEdit& edit)
{
    QStringList path;
    for (const QObject* o = &edit; o; o = o->parent()) {
        if (!o->objectName().isEmpty()) {
            path.prepend(o->objectName());
            if (o == &edit)
                break;
        } else if (o == &edit) {
            path.prepend(QString::fromLatin1(o->metaObject()->className()));
        }
    }
    return path.join(QLatin1Char('/'));
}

bool TypedInto(const QLineEdit& edit)
{
    // An edit on a page not yet shown is hidden too, but not explicitly, so it still counts.
    const bool hiddenItself = edit.testAttribute(Qt::WA_WState_ExplicitShowHide) && edit.isHidden();
    return edit.isEnabled() && !edit.isReadOnly() && edit.inputMask().isEmpty() && !hiddenItself;
}

}  // namespace

QList<QLineEdit*> LineEditsOf(QWidget& window)
{
    return window.findChildren<QLineEdit*>();
}

QString TypeInto(QLineEdit& edit, const QString& keys)
{
    // The tip shows a mark of its own before each key: a key the edit
    // refuses replaces it with the edit's word.
    const QString quiet = QStringLiteral("(nothing said)");
    QString said;
    edit.clear();
    // A spin box has the keys its edit is typed.
    QWidget* target = qobject_cast<QAbstractSpinBox*>(edit.parentWidget());
    if (!target)
        target = &edit;
    for (const QChar key : keys) {
        QToolTip::showText(QPoint(0, 0), quiet, &edit);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(target, &press);
        // Only the first word is kept.
        if (said.isEmpty() && QToolTip::text() != quiet)
            said = QToolTip::text();
    }
    QToolTip::hideText();
    return said;
}

QList<TTypedEdit> TypeIntoEveryEdit(QWidget& window, const QString& keys)
{
    QList<TTypedEdit> typed;
    const QList<QLineEdit*> edits = LineEditsOf(window);
    for (int i = 0; i < edits.size(); ++i) {
        QLineEdit& edit = *edits[i];
        if (!TypedInto(edit))
            continue;
        const QString before = edit.text();
        TTypedEdit t;
        t.name = EditName(edit);
        // Counts skipped edits too, so it indexes LineEditsOf's list.
        t.index = i;
        t.said = TypeInto(edit, keys);
        t.shown = edit.text();
        t.room = edit.maxLength();
        edit.setText(before);
        typed << t;
    }
    return typed;
}

QStringList SilentlyDropped(const QList<TTypedEdit>& typed, const QString& keys)
{
    QStringList faults;
    for (const TTypedEdit& t : typed) {
        // Only lengths are compared: for "2.5", "2,5" passes and "25" (2 < 3) is a fault.
        if (!t.said.isEmpty() || t.shown.size() >= std::min(static_cast<int>(keys.size()), t.room))
            continue;
        faults << QStringLiteral("%1: %2 shows %3").arg(t.name, keys, t.shown);
    }
    return faults;
}
