/*
 * Runs a modal font dialog on the caller's font and carries its colour over, since QFont holds
 * none.
 */
#include "analyses/ui/AnalysisPageControls.h"

#include <QFontDialog>

#include "core/drawing/KIVFont.h"
#include "core/ui/ModalDialogs.h"

void ChooseFontCopy(QWidget* parent, KIVFont& font)
{
    QFontDialog dialog(font, parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (ExecModal(dialog) == QDialog::Accepted)
        font = KIVFont(dialog.selectedFont(), font.Color());
}
