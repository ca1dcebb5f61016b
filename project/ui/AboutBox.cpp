/*
 * Builds the fixed-size about box from the program's title, version and build date, followed by
 * two constant lines of text and an OK button that closes it.
 */
#include "project/ui/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/WidgetHelpers.h"
#include "project/ProgramIdentity.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About ") + ProgramTitle());
    setFixedSize(369, 204);
    // A box of fixed size: a title and a close button, nothing to minimize
    // or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(ProgramTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Changes a copy of the label's own font, so its family and other traits stay and only size
    // and weight differ.
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(ProgramVersion(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblBuildDate = new QLabel(ProgramBuildDate(), this);
    lblBuildDate->setObjectName(QStringLiteral("lblBuildDate"));
    auto* credits = new QLabel(QStringLiteral("Written by the Morvex2 developers."), this);
    auto* contact =
        new QLabel(QStringLiteral("Contact and downloads: see the documentation shipped with "
                                  "the program."),
                   this);
    contact->setWordWrap(true);
    // The order of this list is the order of the labels from top to bottom.
    for (QLabel* label : {lblTitle, lblVersion, lblBuildDate, credits, contact})
        layout->addWidget(label);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // As the default button it also answers the Enter key, which then closes the box through the
    // accepted signal connected below.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);

    CentreOnScreen(*this);
}
