#pragma once

#include <QString>
#include <QVariant>

#include "core/drawing/Colors.h"

class KIVFont;

// The sides of a layout block that get a line (bits).
namespace LayoutBorder {
enum : int { Left = 1, Top = 2, Right = 4, Bottom = 8 };
}

// A block of a layout grid: a text over ColSpan x RowSpan cells from (Col,
// Row), with its alignment (0 left, 1 right, 2 centre), font (nullptr: the
// grid's), borders, text colour and fill colour.
class AMxListItemLayout
{
public:
    AMxListItemLayout(int col, int row, int colSpan = 1, int rowSpan = 1);
    virtual ~AMxListItemLayout();

    virtual QString GetText() const = 0;
    virtual int GetAlignment() const = 0;
    virtual const KIVFont* GetFont() const = 0;
    virtual int GetBorders() const = 0;
    virtual TColor GetTextColor() const = 0;
    virtual TColor GetColor() const = 0;
    virtual int GetColSpan() const { return m_colSpan; }
    virtual int GetRowSpan() const { return m_rowSpan; }
    virtual int GetCol() const { return m_col; }
    virtual int GetRow() const { return m_row; }

private:
    int m_col;
    int m_row;
    int m_colSpan;
    int m_rowSpan;
};

// A block with fixed values.  The font is not owned (it must outlive the
// block) and may be nullptr; Data is the creator's.
class MxStaticListItemLayout : public AMxListItemLayout
{
public:
    MxStaticListItemLayout(int col, int row, const QString& text, const KIVFont* font = nullptr,
                           int alignment = 0, int borders = 0, TColor color = clWindow,
                           int colSpan = 1, int rowSpan = 1, QVariant data = {});

    QString GetText() const override { return m_text; }
    int GetAlignment() const override { return m_alignment; }
    const KIVFont* GetFont() const override { return m_font; }
    int GetBorders() const override { return m_borders; }
    // The font's colour; the window-text colour without a font.
    TColor GetTextColor() const override;
    TColor GetColor() const override { return m_color; }
    const QVariant& Data() const { return m_data; }

private:
    QString m_text;
    const KIVFont* m_font;
    int m_alignment;
    int m_borders;
    TColor m_color;
    QVariant m_data;
};

// List item data: -1 is kept as $0FFFFFFF, so that it survives where 0
// means "no object".
int IntToItemData(int n);
int ItemDataToInt(int data);
