#pragma once

#include <functional>

#include <QFont>
#include <QFontMetrics>
#include <QString>

class QPaintDevice;

// The widths texts take in one font on one device, kept across drawings.
// A chart's views build a new plot for every paint, and an axis of ten
// thousand categories would shape every label again each time; the width
// of a text in a font at a device resolution never changes, so what is
// kept is exactly what measuring gives.  The widths are shared by every
// measure of the process, looked up under a lock, and all forgotten when
// they pass some tens of thousands.
//
//     TextWidthMemo widths(font, painter.device());
//     for (const QString& label : labels)
//         widest = std::max(widest, widths.Width(label));
class TextWidthMemo
{
public:
    TextWidthMemo(const QFont& font, const QPaintDevice* device);
    // What QFontMetrics(font, device).horizontalAdvance(text) gives.
    int Width(const QString& text);

    // How many widths are kept at most before all are forgotten.
    static constexpr int kMaxWidths = 50000;

private:
    // The font's place in the shared list of fonts and device resolutions,
    // valid while the shared widths have not been forgotten since.
    void FindFont();

    QFontMetrics m_metrics;
    QString m_fontKey;
    int m_dpiX;
    int m_dpiY;
    int m_fontId = -1;
    quint64 m_generation = 0;
};

// The width of the widest of the texts Text(0) .. Text(Count - 1) in the
// font on the device, through the kept widths; a null text stands for
// none.
int WidestTextOnDevice(const QFont& font, const QPaintDevice* device, int count,
                       const std::function<QString(int)>& text);
