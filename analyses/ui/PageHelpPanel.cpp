/*
 * Appends a framed, word-wrapped help label and then a stretch, so callers add their own rows to
 * the layout first.
 */
#include "analyses/ui/PageHelpPanel.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel* AddPageHelpPanel(QWidget* page, QVBoxLayout* layout, const QString& text)
{
    auto* help = new QLabel(text, page);
    help->setObjectName(QStringLiteral("lblHelp"));
    help->setWordWrap(true);
    help->setFrameShape(QFrame::StyledPanel);
    help->setMargin(6);
    layout->addWidget(help);
    layout->addStretch();
    return help;
}
