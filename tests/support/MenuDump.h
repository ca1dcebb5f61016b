#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// A menu as the user sees it when it opens, one line an entry indented by
// depth: the caption, the shortcut label in brackets, " >" for a submenu
// (whose entries follow one level deeper), " (off)" when disabled, "---"
// for a separator.
inline void DumpMenu(QMenu* menu, int depth, QStringList& out)
{
    emit menu->aboutToShow();
    const QString indent(depth * 2, QLatin1Char(' '));
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + "---";
            continue;
        }
        const QStringList parts = a->text().split(QLatin1Char('\t'));
        QString line = indent + parts[0];
        if (parts.size() > 1)
            line += " [" + parts[1] + "]";
        if (a->menu())
            line += " >";
        if (!a->isEnabled())
            line += " (off)";
        out << line;
        if (a->menu())
            DumpMenu(a->menu(), depth + 1, out);
    }
}
