// Paints the image strip "StandardImages": 83 cells of 16 x 16 pixels, the
// pictures of menu entries, toolbar buttons and tree items, addressed by
// the set-ups' image numbers.
//
//   make_standard_images <output.png> [<icon folder>]
//
// The strip it writes is committed as resources/named/StandardImages.png.
// With an icon folder it also writes the named icons of windows and
// property dialogs (ProjectIcon.png, ...), the strip's pictures at 32 x 32,
// committed in resources/named.
#include <functional>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

const int kCell = 16;
// Paint has one case for each number from 0 to 82, so a new picture needs both a new case and a
// higher count here. The strip is 83 * 16 = 1328 pixels wide.
const int kCount = 83;

const QColor kInk(48, 48, 48);
const QColor kBlue(40, 100, 200);
const QColor kLightBlue(150, 190, 240);
const QColor kGreen(40, 150, 60);
const QColor kRed(210, 45, 45);
const QColor kYellow(240, 190, 40);
const QColor kOrange(235, 130, 30);
const QColor kGrey(150, 150, 150);
const QColor kPaper(255, 255, 255);
const QColor kBrown(160, 110, 60);

// Round caps and joins keep short strokes and sharp corners smooth at this size. A cap adds half
// the pen width beyond each end of a line, which matters close to the cell's border.
QPen Pen(const QColor& c, qreal w = 1.0)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Draws a sheet with its top right corner folded. Like most helpers here it leaves its own pen and
// brush set on the painter, so code that follows must set what it needs.
void Page(QPainter& p, const QRectF& r, bool lines = false)
{
    QPainterPath path;
    // The fold is cut off the outline first and then drawn as two strokes, which form the
    // turned-down corner.
    const qreal fold = 3.5;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    if (lines) {
        p.setPen(Pen(kGrey));
        // The first text line lies 4 below the top, just under the fold. For the front sheet of
        // the copy picture, with top 4.5 and bottom 15, the lines are at 8.5, 11 and 13.5.
        for (qreal y = r.top() + 4; y < r.bottom() - 1; y += 2.5)
            p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

// The darker back with its tab is painted first and the front panel covers its lower part. When
// open, the front starts lower and leans to the right, so more of the back shows.
void Folder(QPainter& p, bool open)
{
    p.setPen(Pen(QColor(150, 110, 20)));
    p.setBrush(QColor(225, 175, 50));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kYellow);
    QPainterPath front;
    if (open) {
        front.moveTo(1.5, 13.5);
        front.lineTo(4, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
    } else {
        front.moveTo(1.5, 6.5);
        front.lineTo(13.5, 6.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
    }
    front.closeSubpath();
    p.drawPath(front);
}

// Rows and columns count the cells below the header strip, so one line fewer than that is drawn in
// each direction.
void Grid(QPainter& p, const QRectF& r, const QColor& header, int rows = 3, int cols = 3)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    const qreal headerHeight = 3;
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, headerHeight), header);
    p.setPen(Pen(kGrey));
    // The header's height is taken off before the rest is shared out: a grid 11 high with 3 rows
    // gets rows of 8 / 3, about 2.67.
    const qreal rowHeight = (r.height() - headerHeight) / rows;
    for (int i = 1; i < rows; ++i) {
        const qreal y = r.top() + headerHeight + i * rowHeight;
        p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
    }
    for (int i = 1; i < cols; ++i) {
        const qreal x = r.left() + i * r.width() / cols;
        p.drawLine(QPointF(x, r.top() + headerHeight + 1), QPointF(x, r.bottom() - 1));
    }
    p.setPen(Pen(kInk));
    // The frame is drawn a second time because the header fill covers part of it. Without NoBrush
    // this would paint over the whole grid.
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Key(QPainter& p, qreal x, qreal y, qreal s = 1.0, const QColor& c = kYellow)
{
    p.save();
    p.translate(x, y);
    p.scale(s, s);
    p.setPen(Pen(QColor(130, 90, 0)));
    p.setBrush(c);
    p.drawEllipse(QRectF(0, 0, 5, 5));
    p.setBrush(QColor(130, 90, 0));
    p.drawRect(QRectF(4.5, 2, 6, 1.2));
    p.drawRect(QRectF(8, 3, 1.2, 2));
    p.drawRect(QRectF(10, 3, 1.2, 1.6));
    // The hole is painted last, on top of the ring. It is filled with paper white, so it does not
    // let the picture behind show through.
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(1.5, 1.5, 1.6, 1.6));
    p.restore();
}

// The shape is 10 x 10 before scaling, with (x, y) at its top left. The spout ends at 9 on one
// side and 10 on the other, which gives it a slanted tip. The painter's state is restored
// afterwards.
void Funnel(QPainter& p, qreal x, qreal y, qreal s, const QColor& c)
{
    p.save();
    p.translate(x, y);
    p.scale(s, s);
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(6, 5);
    path.lineTo(6, 10);
    path.lineTo(4, 9);
    path.lineTo(4, 5);
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

// Draws the shaft and then two strokes at the tip. The two points must differ, since the direction
// of the head comes from the shaft.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c, qreal w = 2.0)
{
    p.setPen(Pen(c, w));
    p.drawLine(from, to);
    // The line runs backwards, from the tip to the tail, so copies of it start at the tip.
    // setLength and setAngle keep that start point and move just the other end.
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(4);
    // For an arrow from (1.5, 8) to (11, 8) the backward angle is 180, so the strokes go out at
    // 215 and 145 degrees and end near x 7.7, about 2.3 below and above the shaft.
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(4);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void Magnifier(QPainter& p, qreal x, qreal y, qreal s)
{
    p.save();
    p.translate(x, y);
    p.scale(s, s);
    p.setPen(Pen(kBrown, 3));
    // The handle comes first so that the lens, painted after it, covers the handle's inner end.
    p.drawLine(QPointF(8.5, 8.5), QPointF(13.5, 13.5));
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.restore();
}

// The title bar starts half a pixel inside the frame, leaving the outer half of the outline
// visible. The white body hides what lies behind, which lets windows be stacked by painting them
// in order.
void Window(QPainter& p, const QRectF& r, const QColor& title = kBlue)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 0.5, 2.5), title);
}

void Chain(QPainter& p, bool broken)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(90, 100, 120), 2));
    p.save();
    p.translate(8, 8);
    // The links are laid out along a horizontal line through the cell's centre and then turned, so
    // the chain runs from bottom left to top right.
    p.rotate(-45);
    if (broken) {
        // The broken links end at -2 and start again at 2, a gap of 4. The whole chain's links
        // reach from -7.5 to 0.5 and from -0.5 to 7.5, so they overlap by 1.
        p.drawRoundedRect(QRectF(-8, -2.5, 6, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(2, -2.5, 6, 5), 2.5, 2.5);
    } else {
        p.drawRoundedRect(QRectF(-7.5, -2.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(-0.5, -2.5, 8, 5), 2.5, 2.5);
    }
    // The red strokes below are given in cell coordinates, so the turn and shift have to be undone
    // first.
    p.restore();
    if (broken) {
        p.setPen(Pen(kRed, 1.5));
        p.drawLine(QPointF(9, 3), QPointF(11, 1));
        p.drawLine(QPointF(5, 13), QPointF(7, 11));
        p.drawLine(QPointF(11, 7), QPointF(14, 7));
        p.drawLine(QPointF(2, 9), QPointF(5, 9));
    }
}

void Text(QPainter& p, const QRectF& r, const QString& text, const QColor& c, int px,
          bool bold = true, Qt::Alignment align = Qt::AlignCenter)
{
    // Where this font is not installed Qt substitutes another, so the letters in the pictures can
    // differ between machines.
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is in the painter's units, not in points, so it does not depend on the image's
    // resolution and grows with the scale of the 32 x 32 icons.
    font.setPixelSize(px);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(c);
    p.drawText(r, align, text);
}

void Disc(QPainter& p, const QColor& fill, const QString& text)
{
    p.setPen(Pen(fill.darker(140)));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    // The text is centred in the full cell, whose centre (8, 8) is also the disc's.
    Text(p, QRectF(0, 0, 16, 16), text, kPaper, 11);
}

void BarChart(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Pen(kInk));
    p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
    // Each bar has a third of the width left after a margin of 2, less a gap of 1. For a chart 13
    // wide that is a step of about 3.67 and bars about 2.67 wide.
    const qreal w = (r.width() - 2) / 3;
    const qreal heights[] = {0.45, 0.9, 0.65};
    for (int i = 0; i < 3; ++i) {
        const qreal h = heights[i] * (r.height() - 1);
        // Bars grow up from the base line, so the top is the bottom less the height. The middle
        // bar has the full colour and its neighbours a lighter shade.
        p.fillRect(QRectF(r.left() + 1.5 + i * w, r.bottom() - h, w - 1, h), i == 1 ? c : c.lighter(130));
    }
}

void LineChart(QPainter& p, const QRectF& r, const QColor& frame, bool dashed, const QColor& line)
{
    QPen pen = Pen(frame);
    // Just the frame is dashed; the axes and the curve get pens of their own and stay solid.
    if (dashed)
        pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Pen(kInk));
    p.drawLine(QPointF(r.left() + 2, r.top() + 2), QPointF(r.left() + 2, r.bottom() - 2));
    p.drawLine(QPointF(r.left() + 2, r.bottom() - 2), QPointF(r.right() - 1.5, r.bottom() - 2));
    p.setPen(Pen(line, 1.5));
    // The points are set relative to the rectangle. For the 15 x 15 one at (0.5, 0.5) they are
    // (3.5, 11.5), (6.5, 7.25), (10.25, 9.5) and (13.5, 3.5).
    const QPointF pts[] = {{r.left() + 3, r.bottom() - 4},
                           {r.left() + r.width() * 0.4, r.top() + r.height() * 0.45},
                           {r.left() + r.width() * 0.65, r.top() + r.height() * 0.6},
                           {r.right() - 2, r.top() + 3}};
    p.drawPolyline(pts, 4);
}

void Diagram(QPainter& p, bool dashed)
{
    QPen pen = Pen(kInk);
    if (dashed)
        pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    const QColor fills[] = {kBlue, kGreen, kOrange, kRed};
    for (int i = 0; i < 4; ++i) {
        // i % 2 is the column and i / 2, an integer division, the row. The last cell, i = 3,
        // starts at (9, 9) and ends at 14, inside the frame.
        const QRectF cell(2.5 + (i % 2) * 6.5, 2.5 + (i / 2) * 6.5, 5, 5);
        p.setPen(Pen(kGrey));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell);
        p.setPen(Pen(fills[i], 1.2));
        p.drawLine(QPointF(cell.left() + 1, cell.bottom() - 1), QPointF(cell.right() - 1, cell.top() + 1));
    }
}

void LinkOverlay(QPainter& p)
{
    // The bent arrow of a linked object, bottom left.
    p.setPen(Pen(kInk));
    // The white box covers the picture beneath so that the arrow can be read. The overlay
    // therefore has to be painted after the picture it marks.
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.5, 9.5, 6, 6));
    QPainterPath path;
    path.moveTo(2, 14.5);
    path.quadTo(2, 11.5, 5, 11.5);
    p.setPen(Pen(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawLine(QPointF(5, 11.5), QPointF(3.8, 10.3));
    p.drawLine(QPointF(5, 11.5), QPointF(3.8, 12.7));
}

// A small funnel in the top right corner, from 9.5 to about 15.7 across. It must come after the
// main picture.
void ConnectedOverlay(QPainter& p)
{
    Funnel(p, 9.5, 0.5, 0.62, kGreen);
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    const QPointF pts[] = {a, b, c};
    p.setPen(Pen(fill.darker(130)));
    p.setBrush(fill);
    p.drawPolygon(pts, 3);
}

// (cx, cy) is the centre. The arms reach 3 units out, and the round caps about 1 more.
void Plus(QPainter& p, qreal cx, qreal cy, const QColor& c)
{
    p.setPen(Pen(c, 2.2));
    p.drawLine(QPointF(cx - 3, cy), QPointF(cx + 3, cy));
    p.drawLine(QPointF(cx, cy - 3), QPointF(cx, cy + 3));
}

void Pencil(QPainter& p, qreal x, qreal y)
{
    p.save();
    p.translate(x, y);
    // The pencil is drawn lying along the x axis and then turned clockwise, so its tip points to
    // the bottom right. (x, y) is the middle of the blunt end; from (7, 7) the tip reaches about
    // (14.8, 14.8).
    p.rotate(45);
    p.setPen(Pen(kInk));
    p.setBrush(kYellow);
    p.drawRect(QRectF(0, -1.5, 8, 3));
    QPainterPath tip;
    tip.moveTo(8, -1.5);
    tip.lineTo(11, 0);
    tip.lineTo(8, 1.5);
    tip.closeSubpath();
    p.setBrush(QColor(240, 210, 170));
    p.drawPath(tip);
    p.restore();
}

// Variants 0 to 3 have outlines of their own and others get a cross. The digit is the variant plus
// one, so variant 4 shows a cross with a 5.
void Unused(QPainter& p, int variant)
{
    // Numbers no command uses still get a picture of their own.
    p.setPen(Pen(kGrey.darker(120), 1.5));
    p.setBrush(Qt::NoBrush);
    switch (variant) {
    case 0: p.drawRect(QRectF(3.5, 3.5, 9, 9)); break;
    case 1: {
        const QPointF pts[] = {{8, 2.5}, {13.5, 8}, {8, 13.5}, {2.5, 8}};
        p.drawPolygon(pts, 4);
        break;
    }
    case 2: p.drawEllipse(QRectF(3.5, 3.5, 9, 9)); break;
    case 3: {
        const QPointF pts[] = {{8, 2.5}, {13.5, 13}, {2.5, 13}};
        p.drawPolygon(pts, 3);
        break;
    }
    default:
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    }
    Text(p, QRectF(0, 0, 16, 16), QString::number(variant + 1), kGrey.darker(120), 7, true);
}

// The overlay selects the mark on the column: 1 a key, 2 an arrow, 3 a box with "fx", and other
// values none.
void Column(QPainter& p, const QColor& header, int overlay)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 0.5, 7, 15));
    p.fillRect(QRectF(4, 1, 6.5, 3), header);
    p.setPen(Pen(kGrey));
    // The lines start below the header and fall at 6.5, 9, 11.5 and 14. The overlay is painted
    // after them and hides those it crosses.
    for (qreal y = 6.5; y < 15; y += 2.5)
        p.drawLine(QPointF(5, y), QPointF(9, y));
    switch (overlay) {
    case 1: Key(p, 5.5, 9.5, 0.85); break;
    case 2:
        Arrow(p, QPointF(7, 12), QPointF(15, 12), kBlue, 1.6);
        break;
    case 3:
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7.5, 8.5, 8, 7));
        Text(p, QRectF(7.5, 8.5, 8, 7), QStringLiteral("fx"), kRed, 7, true);
        break;
    default: break;
    }
}

// The fish faces left: the body takes the first 75% of the width and the tail the rest. It leaves
// the painter without a pen, so a caller that draws outlines afterwards must set one.
void Fish(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath body;
    body.moveTo(r.left() + r.width() * 0.75, r.center().y());
    body.cubicTo(r.left() + r.width() * 0.55, r.top(), r.left() + r.width() * 0.15, r.top(),
                 r.left(), r.center().y());
    body.cubicTo(r.left() + r.width() * 0.15, r.bottom(), r.left() + r.width() * 0.55,
                 r.bottom(), r.left() + r.width() * 0.75, r.center().y());
    // The outline is back at the point where body and tail meet. Two lines go to the tail's
    // corners, and closing the path returns to that point, so body and tail are one filled shape.
    body.lineTo(r.right(), r.top() + r.height() * 0.1);
    body.lineTo(r.right(), r.bottom() - r.height() * 0.1);
    body.closeSubpath();
    p.setPen(Pen(c.darker(150)));
    p.setBrush(c);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.2, r.center().y() - 0.5), 0.8, 0.8);
}

// Draws one picture in a 16 x 16 coordinate space, whatever size the painter scales it to. The
// index is also the cell's place in the strip, so renumbering a case changes the picture of
// whatever refers to that number. An index without a case draws nothing. Cases that declare
// variables have braces, because C++ does not let a jump to a later label pass over an
// initialization.
void Paint(QPainter& p, int index)
{
    switch (index) {
    case 0: {  // cut
        p.setPen(Pen(kInk, 1.5));
        p.drawLine(QPointF(4, 1), QPointF(10, 10));
        p.drawLine(QPointF(12, 1), QPointF(6, 10));
        // No fill, so the scissors' finger rings stay open.
        p.setBrush(Qt::NoBrush);
        p.setPen(Pen(kRed, 1.6));
        p.drawEllipse(QRectF(1.5, 9.5, 5, 5));
        p.drawEllipse(QRectF(9.5, 9.5, 5, 5));
        break;
    }
    case 1:  // copy
        Page(p, QRectF(1.5, 1.5, 8, 10), true);
        // The second sheet is painted later and so lies in front of the first.
        Page(p, QRectF(6.5, 4.5, 8, 10.5), true);
        break;
    case 2:  // paste
        p.setPen(Pen(kInk));
        p.setBrush(kBrown);
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12.5), 1, 1);
        p.setBrush(kGrey);
        p.drawRect(QRectF(4.5, 1, 4, 3));
        Page(p, QRectF(6.5, 6.5, 8, 9), true);
        break;
    case 3: Chain(p, true); break;   // remove link
    case 4: Chain(p, false); break;  // link
    case 5:  // delete
        p.setPen(Pen(kRed, 3));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case 6: {  // new project
        Page(p, QRectF(2.5, 1.5, 10, 13.5));
        p.setPen(Pen(kOrange, 1.3));
        const QPointF c(11.5, 4.5);
        for (int a = 0; a < 4; ++a) {
            // The ray is 3.5 long and setAngle keeps that length. The angles 0, 45, 90 and 135,
            // each with its opposite, give eight rays around the page's corner.
            QLineF ray(c, c + QPointF(3.5, 0));
            ray.setAngle(a * 45.0);
            p.drawLine(QLineF(c, ray.p2()));
            ray.setAngle(a * 45.0 + 180);
            p.drawLine(QLineF(c, ray.p2()));
        }
        break;
    }
    case 7: Folder(p, true); break;  // open
    case 8:                          // save
        p.setPen(Pen(kInk));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
        p.fillRect(QRectF(9, 2.5, 1.5, 3), kInk);
        break;
    case 9: Unused(p, 0); break;
    case 10:  // properties
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(2, 2, 12.5, 2.5), kBlue);
        for (int i = 0; i < 3; ++i) {
            const qreal y = 6.5 + i * 2.8;
            p.setPen(Pen(kInk));
            // The middle of the three boxes is filled green, which sets one entry apart from the
            // others.
            p.setBrush(i == 1 ? kGreen : kPaper);
            p.drawRect(QRectF(3.5, y, 2, 2));
            p.setPen(Pen(kGrey));
            p.drawLine(QPointF(7, y + 1), QPointF(12.5, y + 1));
        }
        break;
    case 11: Funnel(p, 2.5, 2.5, 1.1, kOrange); break;  // select and
    case 12: Magnifier(p, 0, 0, 1.0); break;             // find
    case 13:                                             // replace
        Text(p, QRectF(0, -1, 9, 10), QStringLiteral("a"), kBlue, 10);
        Text(p, QRectF(7, 6, 9, 10), QStringLiteral("b"), kRed, 10);
        Arrow(p, QPointF(3, 11), QPointF(8, 14), kGreen, 1.5);
        break;
    case 14:  // print
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 6));
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4.5));
        p.fillRect(QRectF(12, 8, 1.5, 1.5), kGreen);
        break;
    case 15:  // minimize all
        Window(p, QRectF(1.5, 1.5, 9, 7));
        for (int i = 0; i < 2; ++i) {
            p.setPen(Pen(kInk));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5 + i * 7, 11.5, 6, 3));
        }
        p.setPen(Pen(kPaper));
        p.drawLine(QPointF(3, 13), QPointF(5, 13));
        p.drawLine(QPointF(10, 13), QPointF(12, 13));
        break;
    case 16:  // tile
        // Windows 7 wide at steps of 8 leave a gap of 1 between them.
        for (int i = 0; i < 4; ++i)
            Window(p, QRectF(0.5 + (i % 2) * 8, 0.5 + (i / 2) * 8, 7, 7));
        break;
    case 17:  // cascade
        // Each window is shifted by 3 both ways and painted over the one before, so the last is in
        // front.
        for (int i = 0; i < 3; ++i)
            Window(p, QRectF(0.5 + i * 3, 0.5 + i * 3, 9, 8));
        break;
    case 18: Unused(p, 1); break;
    case 19:  // project
        p.setPen(Pen(kGreen.darker(140)));
        p.setBrush(kGreen);
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 12), 2, 2);
        p.fillRect(QRectF(5, 0.5, 6, 2.5), kGreen.darker(140));
        Fish(p, QRectF(2.5, 5.5, 11, 6), kPaper);
        break;
    case 20:  // database
        p.setPen(Pen(kInk));
        p.setBrush(QColor(230, 200, 120));
        p.drawRect(QRectF(2.5, 4, 11, 9));
        p.drawEllipse(QRectF(2.5, 10.5, 11, 4.5));
        p.setPen(Qt::NoPen);
        // This rectangle has no outline and hides the upper arc of the bottom ellipse, leaving
        // just the lower curve of the cylinder. The sides are then drawn again and the lid goes on
        // last.
        p.drawRect(QRectF(3, 4, 10, 9));
        p.setPen(Pen(kInk));
        p.drawLine(QPointF(2.5, 4), QPointF(2.5, 12.8));
        p.drawLine(QPointF(13.5, 4), QPointF(13.5, 12.8));
        p.setBrush(QColor(245, 225, 160));
        p.drawEllipse(QRectF(2.5, 1.5, 11, 4.5));
        break;
    case 21: Grid(p, QRectF(0.5, 0.5, 12, 11), kBlue); Key(p, 4, 10); break;
    case 22:
        Grid(p, QRectF(0.5, 0.5, 12, 11), kBlue);
        Key(p, 4, 10);
        ConnectedOverlay(p);
        break;
    case 23: Grid(p, QRectF(0.5, 1.5, 15, 13), kBlue); break;
    // The grid is 12 wide instead of the 15 of the plain one, which makes room for the funnel at
    // the right. The bar chart with a funnel is narrowed in the same way.
    case 24: Grid(p, QRectF(0.5, 1.5, 12, 13), kBlue); ConnectedOverlay(p); break;
    case 25: BarChart(p, QRectF(1.5, 1.5, 13, 13), kBlue); break;
    case 26: BarChart(p, QRectF(1.5, 3.5, 10, 11), kBlue); ConnectedOverlay(p); break;
    case 27:  // analysis collection
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 0.5, 11, 10));
        p.drawRect(QRectF(0.5, 4.5, 11, 11));
        BarChart(p, QRectF(2, 6, 8, 8.5), kOrange);
        break;
    case 28:  // axis
        Arrow(p, QPointF(3, 14), QPointF(3, 1.5), kInk, 1.3);
        Arrow(p, QPointF(2, 13), QPointF(14.5, 13), kInk, 1.3);
        p.setPen(Pen(kRed));
        for (int x = 6; x <= 12; x += 3)
            p.drawLine(QPointF(x, 12), QPointF(x, 14.5));
        break;
    case 29:  // report variable
        p.setPen(Pen(kInk));
        p.setBrush(QColor(255, 250, 210));
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        // The sign is the Greek capital sigma, given by its code so that the source needs no
        // character outside ASCII.
        Text(p, QRectF(0, 0, 16, 16), QString(QChar(0x03A3)), kBlue, 13);
        break;
    case 30: Triangle(p, {4, 2}, {14, 8}, {4, 14}, kGreen); break;  // run analysis
    case 31:  // selection query
        Funnel(p, 0.5, 0.5, 1.0, kLightBlue);
        Text(p, QRectF(7, 5, 9, 11), QStringLiteral("?"), kBlue, 11);
        break;
    case 32:  // queries
        Page(p, QRectF(0.5, 0.5, 10, 12));
        Page(p, QRectF(4.5, 3.5, 10.5, 12));
        Text(p, QRectF(4.5, 4, 10.5, 12), QStringLiteral("?"), kBlue, 11);
        break;
    case 33:  // view
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        {
            // A quadratic curve passes halfway between its ends and its control point, so the lids
            // reach y 4 and 12 although the control points are at 0 and 16. The iris, from 5 to
            // 11, fits between them.
            QPainterPath eye;
            eye.moveTo(0.5, 8);
            eye.quadTo(8, 0, 15.5, 8);
            eye.quadTo(8, 16, 0.5, 8);
            p.drawPath(eye);
        }
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
        break;
    case 34: Disc(p, kBlue, QStringLiteral("?")); break;  // help popup, validation query
    case 35:                                              // sort
        Text(p, QRectF(0, 0, 9, 8), QStringLiteral("A"), kBlue, 8);
        Text(p, QRectF(0, 8, 9, 8), QStringLiteral("Z"), kRed, 8);
        Arrow(p, QPointF(12, 1.5), QPointF(12, 14), kInk, 1.5);
        break;
    case 36:  // go to
        p.setPen(Pen(kInk, 1.5));
        p.drawLine(QPointF(13.5, 2), QPointF(13.5, 14));
        Arrow(p, QPointF(1.5, 8), QPointF(11, 8), kGreen, 2);
        break;
    case 37: Unused(p, 2); break;
    case 38: Unused(p, 3); break;
    case 39:  // export
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 5.5, 10, 10));
        Arrow(p, QPointF(5, 11), QPointF(14, 2), kGreen, 2);
        break;
    case 40:  // insert record
        Grid(p, QRectF(0.5, 0.5, 13, 11), kGrey, 3, 2);
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        Plus(p, 12, 12, kGreen);
        break;
    case 41:  // edit or append records
        Grid(p, QRectF(0.5, 0.5, 13, 11), kGrey, 3, 2);
        Pencil(p, 7, 7);
        break;
    case 42:  // import
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(5.5, 5.5, 10, 10));
        Arrow(p, QPointF(1, 1), QPointF(10, 10), kBlue, 2);
        break;
    case 43:  // build keys
        Key(p, 0.5, 1, 1.0);
        Key(p, 3.5, 8, 1.0, kOrange);
        break;
    case 44:  // first
        // First and last are the previous and next triangles with a bar on the side they point to.
        p.setPen(Pen(kInk, 2));
        p.drawLine(QPointF(3, 3), QPointF(3, 13));
        Triangle(p, {13, 3}, {5, 8}, {13, 13}, kBlue);
        break;
    case 45: Triangle(p, {12, 3}, {4, 8}, {12, 13}, kBlue); break;  // previous
    case 46: Triangle(p, {4, 3}, {12, 8}, {4, 13}, kBlue); break;   // next
    case 47:                                                        // last
        p.setPen(Pen(kInk, 2));
        p.drawLine(QPointF(13, 3), QPointF(13, 13));
        Triangle(p, {3, 3}, {11, 8}, {3, 13}, kBlue);
        break;
    case 48: Unused(p, 4); break;
    case 49: {  // series
        p.setPen(Pen(kRed, 1.5));
        const QPointF pts[] = {{1.5, 13}, {5, 7}, {9, 10}, {14.5, 2.5}};
        p.drawPolyline(pts, 4);
        p.setBrush(kRed);
        // The markers are squares of 2.6 centred on the line's own points, so changing a point
        // moves both.
        for (const QPointF& pt : pts)
            p.drawRect(QRectF(pt.x() - 1.3, pt.y() - 1.3, 2.6, 2.6));
        break;
    }
    case 50:  // charts
        // The closed folder is the background here and for the diagrams; the small drawing must
        // follow it to appear on its front panel.
        Folder(p, false);
        p.setPen(Pen(kBlue, 1.4));
        p.drawLine(QPointF(3.5, 12), QPointF(7, 9));
        p.drawLine(QPointF(7, 9), QPointF(9, 10.5));
        p.drawLine(QPointF(9, 10.5), QPointF(12, 7.5));
        break;
    case 51: LineChart(p, QRectF(0.5, 0.5, 15, 15), kInk, false, kBlue); break;
    case 52: LineChart(p, QRectF(0.5, 0.5, 15, 15), kGrey, true, kOrange); break;
    case 53: LineChart(p, QRectF(0.5, 0.5, 15, 15), kInk, false, kBlue); LinkOverlay(p); break;
    case 54: LineChart(p, QRectF(0.5, 0.5, 15, 15), kGrey, true, kOrange); LinkOverlay(p); break;
    case 55:  // diagrams
        Folder(p, false);
        for (int i = 0; i < 2; ++i) {
            p.setPen(Pen(kInk));
            p.setBrush(kPaper);
            // The same step of 5 places both boxes on the folder's front.
            p.drawRect(QRectF(3.5 + i * 5, 8.5, 4, 3.5));
        }
        break;
    case 56: Diagram(p, false); break;
    case 57: Diagram(p, true); break;
    case 58: Diagram(p, false); LinkOverlay(p); break;
    case 59: Diagram(p, true); LinkOverlay(p); break;
    case 60: Key(p, 1, 4.5, 1.25); break;  // key field
    case 61: Column(p, kGrey, 0); break;
    case 62: Column(p, kGrey, 1); break;
    // Twelve column pictures in three groups of four: the number is 61 + 4 * header colour +
    // overlay, with grey as 0, orange as 1 and green as 2. Orange with the arrow is 61 + 4 + 2 =
    // 67. Keep this order when changing one of them.
    case 63: Column(p, kGrey, 2); break;
    case 64: Column(p, kGrey, 3); break;
    case 65: Column(p, kOrange, 0); break;
    case 66: Column(p, kOrange, 1); break;
    case 67: Column(p, kOrange, 2); break;
    case 68: Column(p, kOrange, 3); break;
    case 69: Column(p, kGreen, 0); break;
    case 70: Column(p, kGreen, 1); break;
    case 71: Column(p, kGreen, 2); break;
    case 72: Column(p, kGreen, 3); break;
    case 73:  // recent file
        Page(p, QRectF(1.5, 0.5, 10, 13), true);
        p.setPen(Pen(kInk));
        p.setBrush(QColor(255, 250, 210));
        p.drawEllipse(QRectF(7.5, 7.5, 8, 8));
        // Both clock hands start at (11.5, 11.5), the centre of the dial.
        p.drawLine(QPointF(11.5, 11.5), QPointF(11.5, 9));
        p.drawLine(QPointF(11.5, 11.5), QPointF(13.5, 11.5));
        break;
    case 74: {  // gear selectivity
        p.setPen(Pen(kGrey));
        // The grid lines fall at 2, 6, 10 and 14 in both directions.
        for (int i = 2; i < 16; i += 4) {
            p.drawLine(QPointF(i, 0.5), QPointF(i, 15.5));
            p.drawLine(QPointF(0.5, i), QPointF(15.5, i));
        }
        QPainterPath curve;
        curve.moveTo(0.5, 14);
        // Each control point is level with the end next to it, so the curve starts and ends flat
        // and rises in between, in an S shape.
        curve.cubicTo(8, 14, 8, 2, 15.5, 2);
        p.setPen(Pen(kRed, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        break;
    }
    case 75:  // confidence intervals
        p.setPen(Pen(kInk));
        for (int i = 0; i < 3; ++i) {
            // The three bars stand at x 3, 8 and 13, with their middles rising from y 10 to 7.5
            // and 5. Each reaches 4 up and down, so the last still fits, from 1 to 9.
            const qreal x = 3 + i * 5;
            const qreal y = 10 - i * 2.5;
            p.drawLine(QPointF(x, y - 4), QPointF(x, y + 4));
            p.drawLine(QPointF(x - 1.5, y - 4), QPointF(x + 1.5, y - 4));
            p.drawLine(QPointF(x - 1.5, y + 4), QPointF(x + 1.5, y + 4));
            p.setBrush(kRed);
            p.drawEllipse(QPointF(x, y), 1.6, 1.6);
        }
        break;
    case 76: {  // reset font, transfer coefficients
        Text(p, QRectF(0, 0, 11, 14), QStringLiteral("A"), kInk, 13);
        QPainterPath arc;
        // arcTo draws a line from the current point to the arc's start; moving to that start first
        // avoids a stray line from the origin.
        arc.arcMoveTo(QRectF(7.5, 7.5, 7.5, 7.5), 90);
        // Qt counts angles anticlockwise, so -270 runs clockwise from the top round to the left.
        // The two strokes below put an arrow head on the starting end, at the top.
        arc.arcTo(QRectF(7.5, 7.5, 7.5, 7.5), 90, -270);
        p.setPen(Pen(kGreen, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.drawLine(QPointF(11.2, 7.5), QPointF(13, 6));
        p.drawLine(QPointF(11.2, 7.5), QPointF(13, 9));
        break;
    }
    case 77:  // help topics
        p.setPen(Pen(kInk));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1, 1);
        // The white band near the bottom shows the pages of the book. The question mark's box ends
        // at 13, where the band begins.
        p.fillRect(QRectF(3, 13, 10.5, 2), kPaper);
        Text(p, QRectF(2.5, 0, 11, 13), QStringLiteral("?"), kYellow, 11);
        break;
    case 78:  // FiSAT export
        Fish(p, QRectF(0.5, 1.5, 12, 7), kLightBlue);
        Arrow(p, QPointF(2, 12.5), QPointF(14.5, 12.5), kGreen, 2);
        break;
    case 79: Disc(p, QColor(30, 130, 200), QStringLiteral("i")); break;  // about
    case 80:  // optimize columns
        p.setPen(Pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 0.5, 7, 15));
        p.fillRect(QRectF(5, 1, 6.5, 3), kBlue);
        // The arrows start inside the column and point outwards past both of its edges, so they
        // must be painted after it.
        Arrow(p, QPointF(6, 9), QPointF(0.8, 9), kRed, 1.4);
        Arrow(p, QPointF(10, 9), QPointF(15.2, 9), kRed, 1.4);
        break;
    case 81: {  // estimate weight
        QPainterPath weight;
        weight.moveTo(4, 5.5);
        weight.lineTo(12, 5.5);
        weight.lineTo(15, 15);
        weight.lineTo(1, 15);
        weight.closeSubpath();
        p.setPen(Pen(kInk));
        p.setBrush(kGrey.darker(130));
        p.drawPath(weight);
        // The ring above the weight is not filled, so the background shows through it as a handle.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5.5, 0.5, 5, 5));
        Text(p, QRectF(1, 6, 14, 9), QStringLiteral("kg"), kPaper, 7);
        break;
    }
    case 82:  // check length/weight
        p.setPen(Pen(kInk));
        p.setBrush(kYellow);
        p.drawRect(QRectF(0.5, 9.5, 15, 5));
        // Marks stand at 2, 4 and so on up to 14. Those divisible by 4 (4, 8 and 12) reach down to
        // 12.5 and the others to 11, like the scale of a ruler.
        for (int x = 2; x < 15; x += 2)
            p.drawLine(QPointF(x, 9.5), QPointF(x, x % 4 == 0 ? 12.5 : 11));
        p.setPen(Pen(kGreen, 2.2));
        p.drawLine(QPointF(3, 4), QPointF(6.5, 7.5));
        p.drawLine(QPointF(6.5, 7.5), QPointF(14, 0.5));
        break;
    }
}

// The named icons and the strip picture each one shows.
struct NamedIcon
{
    // The name becomes the file name, with .png added.
    const char* name;
    // A case number of Paint. It has to be changed here too if that picture moves.
    int image;
};
const NamedIcon kNamedIcons[] = {
    {"ProjectIcon", 19},  {"DatabaseIcon", 20},       {"TableIcon", 23},
    {"TableConIcon", 24}, {"DataSourceIcon", 21},     {"ColumnIcon", 61},
    {"QueryIcon", 32},    {"AnalysisIcon", 25},       {"AnalysisManagerIcon", 27},
    {"AxisIcon", 28},     {"VariableIcon", 29},
};

// Paints the pictures anew at double scale instead of enlarging the strip's cells, so edges and
// letters stay sharp. It stops at the first file that cannot be written and leaves the earlier
// ones in place.
bool WriteNamedIcons(const QString& folder)
{
    const int size = 32;
    for (const NamedIcon& icon : kNamedIcons) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter's life before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The factor is 32 / 16 = 2, so Paint keeps using its 16-unit coordinates.
            p.scale(double(size) / kCell, double(size) / kCell);
            Paint(p, icon.image);
        }
        const QString path = folder + QLatin1Char('/') + QLatin1String(icon.name) + QStringLiteral(".png");
        if (!image.save(path, "PNG")) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Qt reads this variable when the application object is built, so it must be set before that.
    // With "offscreen" no display is needed; a value the user has set is kept. The application
    // object itself is needed for drawing text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: make_standard_images <output.png> [<icon folder>]\n");
        return 2;
    }
    QImage strip(kCell * kCount, kCell, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    for (int i = 0; i < kCount; ++i) {
        // Each picture gets an image and a painter of its own. Strokes that go past the edge are
        // cut off there instead of running into the next cell, as with the plus sign at (12, 12),
        // whose caps reach about 16.1. No pen, brush or font carries over from one picture to the
        // next.
        QImage cell(kCell, kCell, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        {
            QPainter p(&cell);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            Paint(p, i);
        }
        QPainter p(&strip);
        // Cell i starts at x = 16 * i, so the last, 82, covers 1312 to 1327. This painter ends
        // with each pass, so none is active on the strip when it is saved.
        p.drawImage(i * kCell, 0, cell);
    }
    if (!strip.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // The icons come after the strip, so if one fails the strip has already been written, although
    // the program returns 1. The folder must exist, as saving does not create it.
    if (argc == 3 && !WriteNamedIcons(QString::fromLocal8Bit(argv[2])))
        return 1;
    return 0;
}
