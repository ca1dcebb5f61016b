/*
 * Builds small page controls: named push buttons, labels tied to a buddy, and colour panels. A
 * panel keeps its colour in its own palette, where SetPanelColour writes it and PanelColour reads
 * it back.
 */
#include "project/ui/PageControls.h"

#include <QLabel>
#include <QPushButton>

#include "core/base/Guard.h"
#include "core/ui/WidgetHelpers.h"

QPushButton* PageButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Inside a dialog a push button is auto-default, so Enter could press it without this.
    button->setAutoDefault(false);
    return button;
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void SetPanelColour(QWidget* panel, TColor colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    palette.setColor(QPalette::Button, ToQColor(colour));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

TColor PanelColour(const QWidget* panel)
{
    return FromQColor(panel->palette().color(QPalette::Window));
}

QPushButton* ColourPanel(const QString& name, TColor colour, QWidget* parent)
{
    QPushButton* panel = PageButton(QString(), name, parent);
    panel->setFixedSize(40, 22);
    SetPanelColour(panel, colour);
    QObject::connect(panel, &QPushButton::clicked, panel, [panel] {
        Guarded([panel] {
            // After a choice the Window colour is read back and written again, which brings the
            // Button role in line.
            if (ChoosePanelColor(panel))
                SetPanelColour(panel, PanelColour(panel));
        });
    });
    return panel;
}
