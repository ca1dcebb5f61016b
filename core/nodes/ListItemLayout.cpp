/*
 * Holds the values of one grid block, set at construction, and converts numbers to and from list
 * item data.
 */
#include "core/nodes/ListItemLayout.h"

#include "core/drawing/KIVFont.h"

namespace {
const int kMinusOneItemData = 0x0FFFFFFF;
}

AMxListItemLayout::AMxListItemLayout(int col, int row, int colSpan, int rowSpan)
    : m_col(col), m_row(row), m_colSpan(colSpan), m_rowSpan(rowSpan)
{
}

AMxListItemLayout::~AMxListItemLayout() = default;

MxStaticListItemLayout::MxStaticListItemLayout(int col, int row, const QString& text,
                                               const KIVFont* font, int alignment, int borders,
                                               TColor color, int colSpan, int rowSpan,
                                               QVariant data)
    : AMxListItemLayout(col, row, colSpan, rowSpan),
      m_text(text),
      m_font(font),
      m_alignment(alignment),
      m_borders(borders),
      m_color(color),
      m_data(std::move(data))
{
}

TColor MxStaticListItemLayout::GetTextColor() const
{
    // The colour is read from the font at each call, so a later change to the font shows here.
    return m_font ? m_font->Color() : clWindowText;
}

int IntToItemData(int n)
{
    return n == -1 ? kMinusOneItemData : n;
}

int ItemDataToInt(int data)
{
    // Undoes IntToItemData: -1 comes back from 0x0FFFFFFF and 5 stays 5. That one code is
    // reserved, as a plain 0x0FFFFFFF would also read back as -1.
    return data == kMinusOneItemData ? -1 : data;
}
