/*
 * Measures text widths through one table shared by the process, so a text seen before in the same
 * font and resolution costs a lookup instead of shaping. Each memo turns its font and resolution
 * into a small number, and the table is keyed by that number and the text. The numbers are places
 * in a list that is cleared together with the widths, so a generation count tells a memo when its
 * number is out of date.
 */
#include "charts/drawing/TextWidthMemo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHash>
#include <QMutex>
#include <QPaintDevice>

namespace {

struct FontAt
{
    QString key;
    int dpiX;
    int dpiY;
};

struct WidthKey
{
    int fontId;
    QString text;
    bool operator==(const WidthKey&) const = default;
};

size_t qHash(const WidthKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.fontId, key.text);
}

struct SharedWidths
{
    QMutex lock;
    std::vector<FontAt> fonts;
    QHash<WidthKey, int> widths;
    // Counts the times everything was forgotten: a font's place from an
    // earlier generation may name another font now.
    quint64 generation = 1;
};

SharedWidths& Shared()
{
    static SharedWidths shared;
    return shared;
}

}  // namespace

TextWidthMemo::TextWidthMemo(const QFont& font, const QPaintDevice* device)
    : m_metrics(font, device),
      m_fontKey(font.key()),
      m_dpiX(device ? device->logicalDpiX() : 0),
      m_dpiY(device ? device->logicalDpiY() : 0)
{
}

// The caller must hold the shared lock, since this reads and may extend the font list.
void TextWidthMemo::FindFont()
{
    SharedWidths& shared = Shared();
    m_generation = shared.generation;
    for (size_t i = 0; i < shared.fonts.size(); ++i) {
        const FontAt& f = shared.fonts[i];
        if (f.dpiX == m_dpiX && f.dpiY == m_dpiY && f.key == m_fontKey) {
            m_fontId = static_cast<int>(i);
            return;
        }
    }
    m_fontId = static_cast<int>(shared.fonts.size());
    shared.fonts.push_back({m_fontKey, m_dpiX, m_dpiY});
}

int TextWidthMemo::Width(const QString& text)
{
    SharedWidths& shared = Shared();
    {
        QMutexLocker locked(&shared.lock);
        // A new memo has generation 0 while the shared count starts at 1, so its first call always
        // looks the font up.
        if (m_generation != shared.generation)
            FindFont();
        const auto known = shared.widths.constFind(WidthKey{m_fontId, text});
        if (known != shared.widths.constEnd())
            return *known;
    }
    // Shaping is the slow part: outside the lock.
    const int width = m_metrics.horizontalAdvance(text);
    QMutexLocker locked(&shared.lock);
    if (shared.widths.size() >= kMaxWidths) {
        shared.widths.clear();
        shared.fonts.clear();
        ++shared.generation;
    }
    // The table may have been cleared just above, or by another thread during the measuring; the
    // old number could then stand for another font.
    if (m_generation != shared.generation)
        FindFont();
    shared.widths.insert(WidthKey{m_fontId, text}, width);
    return width;
}

int WidestTextOnDevice(const QFont& font, const QPaintDevice* device, int count,
                       const std::function<QString(int)>& text)
{
    TextWidthMemo widths(font, device);
    // Stays 0 when there are no texts or all are null.
    int widest = 0;
    for (int i = 0; i < count; ++i)
        if (const QString t = text(i); !t.isNull())
            widest = std::max(widest, widths.Width(t));
    return widest;
}
