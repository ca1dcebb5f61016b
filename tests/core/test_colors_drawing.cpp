/*
 * Checks colour arithmetic, geometry rounding, printer scaling, text drawing and font storage. The
 * arithmetic tests compare results with values worked by hand, while the drawing tests paint on a
 * white image, end the painter and then measure where dark pixels landed, with small tolerances
 * for glyph shapes. The printing test works through a message service and a printer that outlive
 * it, so it queues a dialog answer before each print and resets the printer at the end. Palette,
 * font and painter use needs a running Qt application object.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QTemporaryDir>

#include "core/drawing/Colors.h"
#include "core/drawing/Drawing.h"
#include "core/base/Error.h"
#include "core/drawing/ExtentMapper.h"
#include "core/drawing/KIVFont.h"
#include "core/files/Xml.h"
#include "core/ui/AppPrinter.h"
#include "core/ui/Printing.h"
#include "tests/support/ScriptedMessageService.h"

namespace {

// The box around every pixel darker than mid-grey; empty when none.
QRect inkBox(const QImage& image)
{
    // Starts as a null rectangle, which QRect's union ignores, so the first dark pixel alone sets
    // the box instead of stretching it from the origin.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A QImage of a given size starts with undefined pixels; without the fill, inkBox could report
    // ink that nobody drew.
    image.fill(Qt::white);
    return image;
}

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so the positions measured in the drawing tests don't depend on
    // the screen's resolution.
    font.setPixelSize(12);
    return font;
}

}  // namespace

TEST(Colors, ArithmeticWorkedByHand)
{
    // Values worked by hand from the channel formulas.
    EXPECT_EQ(MakeRGB(200, 100, 0), 25800);           // 100 * 256 + 200
    // 257 keeps its low byte 1 and -1 becomes 255, giving 255 * 256 + 1 = 0xFF01.
    EXPECT_EQ(MakeRGB(256 + 1, -1, 0), 0xFF01);       // each taken as a byte
    const TColor orange = MakeRGB(200, 100, 0);
    EXPECT_EQ(GrayOf(MakeRGB(0, 255, 0)), 11974326);  // 0.71516 * 255 = 182.37 -> RGB(182, 182, 182)
    EXPECT_EQ(GrayOf(MakeRGB(255, 255, 255)), MakeRGB(255, 255, 255));
    EXPECT_EQ(DarkenColor(orange, 0.5), MakeRGB(100, 50, 0));
    // 200 + trunc(0.5 * 55), 100 + trunc(0.5 * 155), 0 + trunc(0.5 * 255): truncated, not rounded.
    EXPECT_EQ(LightenColor(orange, 0.5), MakeRGB(227, 177, 127));
    EXPECT_EQ(RedOf(DarkenColor(MakeRGB(101, 0, 0), 0.5)), 50);  // 50.5 halves to even
    // Channel 1 is green: 100 is halved to 50, and the red 200 is dropped rather than kept.
    EXPECT_EQ(ShadeChannel(orange, 1, 0.5), MakeRGB(0, 50, 0));  // stays in its channel
    // Factors above 1 saturate: darkening stops at black and lightening at white, with no wrap
    // into a neighbouring channel.
    EXPECT_EQ(DarkenColor(orange, 3.0), 0);
    EXPECT_EQ(LightenColor(orange, 3.0), MakeRGB(255, 255, 255));
    EXPECT_EQ(InvertColor(orange), MakeRGB(55, 155, 255));
    EXPECT_EQ(RedOf(orange), 200);
    EXPECT_EQ(GreenOf(orange), 100);
    EXPECT_EQ(BlueOf(orange), 0);
}

TEST(Colors, SystemColoursAndTheQtBoundary)
{
    // Each system code appears twice, as a negative 32-bit integer and as the same bits read
    // unsigned, and both must give the same constant. The results don't follow one fixed offset: 5
    // gives -10 and 8 gives -7, but 15 gives -2. Ordinary colours and already converted values
    // pass through, and the code ending in 6 is only narrowed to 32 bits.
    const struct { std::int64_t stored; TColor converted; } codes[] = {
        {std::int32_t(0xFF000005u), -10}, {4278190085LL, -10},
        {std::int32_t(0xFF000008u), -7},  {4278190088LL, -7},
        {std::int32_t(0xFF00000Fu), -2},  {4278190095LL, -2},
        {25800, 25800}, {-7, -7}, {0xFF000006LL, std::int32_t(0xFF000006u)},
    };
    for (const auto& c : codes)
        EXPECT_EQ(ConvertSystemColor(c.stored), c.converted) << c.stored;

    // System colours resolve through the palette before any arithmetic.
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(ToQColor(clWindow), palette.color(QPalette::Base));
    EXPECT_EQ(ToQColor(clWindowText), palette.color(QPalette::Text));
    EXPECT_EQ(ToQColor(clButton), palette.color(QPalette::Button));
    EXPECT_EQ(RedOf(std::int32_t(0xFF000005u)), palette.color(QPalette::Base).red());
    // XOR with 0xFFFFFF turns each channel c into 255 - c, matching InvertColor once the palette
    // colour is resolved.
    EXPECT_EQ(InvertColor(clWindow), FromQColor(palette.color(QPalette::Base)) ^ 0xFFFFFF);

    // $00BBGGRR against Qt's 0xAARRGGBB: red stays red.
    EXPECT_EQ(ToQColor(MakeRGB(200, 100, 0)), QColor(200, 100, 0));
    EXPECT_EQ(FromQColor(QColor(200, 100, 0)), MakeRGB(200, 100, 0));
}

TEST(Geometry, DirectionsRectsAndRounding)
{
    // Opposites lie two steps apart in a cycle of four, so 3 wraps round to 1.
    EXPECT_EQ(OppositeDirection(3), 1);
    EXPECT_EQ(OppositeDirection(0), 2);
    EXPECT_EQ(CompassName(1), "North");
    EXPECT_EQ(CompassName(4), "");
    EXPECT_EQ(CompassName(-1), "");
    // The margin is added on both sides: x goes from 10 to 8, while the width grows by twice 2,
    // from 30 to 34.
    EXPECT_EQ(InflateRectBy(QRect(10, 20, 30, 40), 2, 3), QRect(8, 17, 34, 46));
    EXPECT_EQ(RoundFloatPoint(FloatPoint(2.5, -2.5)), QPoint(2, -2));
    // Sides 0.5, 1.5, 2.5, 3.5 halve to even: left 0, top 2, right 2, bottom 4.
    const QRect r = RoundFloatRect(FloatRect(0.5, 1.5, 2.5, 3.5));
    EXPECT_EQ(r.x(), 0);
    EXPECT_EQ(r.y(), 2);
    // Uses x + width because QRect::right() is one less than the side's coordinate; the same holds
    // for bottom().
    EXPECT_EQ(r.x() + r.width(), 2);
    EXPECT_EQ(r.y() + r.height(), 4);
}

TEST(Printing, PrinterUnitsTruncate)
{
    const TExtentMapper mapper(nullptr, 96, 72, 600, 300);
    // 100 * 600 / 96 = 625; 7 * 600 / 96 = 43.75 -> 43; 7 * 300 / 72 = 29.17 -> 29.
    EXPECT_EQ(mapper.ToPrinterX(100), 625);
    EXPECT_EQ(mapper.ToPrinterX(7), 43);
    EXPECT_EQ(mapper.ToPrinterY(7), 29);
    // The product is 1.2e12 and the quotient 1.25e10, both beyond 32 bits, so the result is capped
    // at the largest int.
    EXPECT_EQ(mapper.ToPrinterX(2000000000), 2147483647);  // no 32-bit overflow in the product
}

TEST(Printing, PictureFitsNinetyPercentOfThePage)
{
    // S = min(0.9 * 4000 / w, 0.9 * 6000 / h); placed at (200, 300) with size (w * S, h * S).
    const struct { QSize picture; QRect expected; } cases[] = {
        {{100, 100}, QRect(QPoint(200, 300), QPoint(3800 - 1, 3900 - 1))},    // S = 36
        {{1000, 50}, QRect(QPoint(200, 300), QPoint(3800 - 1, 480 - 1))},     // S = 3.6
        {{10000, 8000}, QRect(QPoint(200, 300), QPoint(3800 - 1, 3180 - 1))}, // S = 0.36, shrunk
        {{0, 100}, QRect()},
    };
    // The -1 in the expected corners is there because QRect's two-point constructor includes the
    // bottom-right pixel. For 1000 x 50, S = min(3.6, 108) = 3.6 gives 3600 x 180, ending at 3800
    // and 480. A picture with no width yields a null rectangle instead of a division by zero.
    for (const auto& c : cases)
        EXPECT_EQ(PrintPictureRect(c.picture, QSize(4000, 6000)), c.expected) << c.picture.width();
}

TEST(Printing, PictureIsPrintedOnlyWhenTheDialogIsConfirmed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.path() + "/picture.pdf";
    // A file as the printer, so no real printer is touched.
    ApplicationPrinter().setOutputFileName(pdf);
    const QImage picture = whiteImage(40, 30);

    // The refusal runs first, while no file exists yet, so a file appearing here could only come
    // from the rejected print.
    Messages().expectDialog(QDialog::Rejected);
    EXPECT_FALSE(PrintPicture(picture));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    Messages().expectDialog(QDialog::Accepted);
    EXPECT_TRUE(PrintPicture(picture));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(Messages().dialogsRun(), (QStringList{"PrintDialog", "PrintDialog"}));
    // PrintPicture uses this same printer object, so the file name must not carry over into later
    // printing.
    ApplicationPrinter().setOutputFileName(QString());
}

TEST(Drawing, RotatedTextReadsBottomToTop)
{
    QImage image = whiteImage(200, 200);
    QPainter painter(&image);
    painter.setFont(testFont());
    const QTransform before = painter.transform();
    TextOutRotated(painter, 0, 0, 50, 100, -90, QStringLiteral("A long vertical axis title"));
    EXPECT_EQ(painter.transform(), before);  // the state is restored
    // Read before end(), since a painter's font metrics are available only while it is active.
    const int lineHeight = painter.fontMetrics().height();
    painter.end();

    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.bottom(), 100);           // above the starting point
    EXPECT_LT(ink.top(), 40);               // a long way up
    EXPECT_GE(ink.left(), 50 - 2);          // the text's top edge at x = 50
    EXPECT_LE(ink.right(), 50 + lineHeight);
}

TEST(Drawing, AlignedTextStaysInItsRectangle)
{
    const QRect rect(20, 10, 100, 20);
    // Alignment 0 is left, 1 right and 2 centred; the rectangle spans x from 20 to 120, with its
    // middle at 70.
    const struct { int alignment; int near; } cases[] = {{0, 20}, {1, 120}, {2, 70}};
    for (const auto& c : cases) {
        QImage image = whiteImage(200, 60);
        QPainter painter(&image);
        painter.setFont(testFont());
        TextRectAligned(painter, rect, QStringLiteral("Ab"), c.alignment);
        painter.end();
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        const int where = c.alignment == 0 ? ink.left() : c.alignment == 1 ? ink.right() : ink.center().x();
        // Three pixels of slack cover the blank space a glyph carries beside its strokes.
        EXPECT_NEAR(where, c.near, 3) << c.alignment;
        EXPECT_GE(ink.top(), rect.top());
    }

    // A text longer than its rectangle is clipped to it.
    QImage image = whiteImage(300, 60);
    QPainter painter(&image);
    painter.setFont(testFont());
    TextRectAligned(painter, rect, QStringLiteral("A text far too long for its little cell"), 0);
    painter.end();
    // The image is far wider than the rectangle, so spilled text would show. A blank image fails
    // too, as contains() is false for a null rectangle.
    EXPECT_TRUE(rect.contains(inkBox(image)));
}

TEST(Drawing, FramedTextDrawsOnlyTheChosenSides)
{
    QImage image = whiteImage(100, 60);
    QPainter painter(&image);
    painter.setFont(testFont());
    const QRect rect(10, 10, 60, 30);  // sides at x 10 and 70, y 10 and 40
    // Sides are chosen by bits, here 1 for left and 8 for bottom; the 5 is the margin between
    // frame and text.
    DrawFramedText(painter, rect, 5, 1 | 8, 0, QStringLiteral("x"));
    painter.end();
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(10, 25));   // left
    EXPECT_TRUE(dark(40, 40));   // bottom
    EXPECT_FALSE(dark(40, 10));  // no top
    // Sampled at mid-height, away from the corners, where the bottom line could also leave ink.
    EXPECT_FALSE(dark(70, 25));  // no right
    // The text sits inside the margin.
    QRect text = inkBox(image.copy(11, 11, 58, 28));
    // The copy covers x 11 to 68 and y 11 to 38, leaving out the frame lines so that only text is
    // measured. Adding 11 returns to image coordinates, where the text may start at 10 + 5 = 15.
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.left() + 11, 15);
    EXPECT_GE(text.top() + 11, 15);
}

TEST(KIVFontXml, RoundTripAndAdditiveStyles)
{
    KIVFont font;
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(11);
    font.setItalic(true);
    font.setStrikeOut(true);
    font.SetColor(MakeRGB(200, 100, 0));
    XmlElement node(QStringLiteral("Font"));
    font.Save(node);
    EXPECT_EQ(node.attribute("Name"), "DejaVu Sans");
    EXPECT_EQ(node.attribute("Size"), "11");
    EXPECT_EQ(node.attribute("Style"), "10");  // italic 2 + strike-out 8
    EXPECT_EQ(node.attribute("Color"), "25800");

    KIVFont back;
    back.Open(node);
    EXPECT_EQ(back.family(), "DejaVu Sans");
    EXPECT_EQ(back.pointSize(), 11);
    EXPECT_EQ(back.StyleBits(), 10);
    EXPECT_EQ(back.Color(), MakeRGB(200, 100, 0));

    // Style only adds bits; absent attributes keep what the font had.
    XmlElement style5(QStringLiteral("Font"));
    style5.setAttribute("Style", "5");
    KIVFont plain;
    plain.setPointSize(9);
    plain.Open(style5);
    // Style 5 is bold 1 + underline 4.
    EXPECT_TRUE(plain.bold());
    EXPECT_TRUE(plain.underline());
    EXPECT_FALSE(plain.italic());
    EXPECT_EQ(plain.pointSize(), 9);

    XmlElement style0(QStringLiteral("Font"));
    style0.setAttribute("Style", "0");
    KIVFont bold;
    bold.setBold(true);
    bold.Open(style0);
    // Zero carries no bits to add, so the bold set beforehand survives; Open can't be used to
    // clear a style.
    EXPECT_TRUE(bold.bold());

    // A size that is no integer ends the Open with a conversion error.
    XmlElement bad(QStringLiteral("Font"));
    bad.setAttribute("Size", "12.5");
    EXPECT_THROW(KIVFont().Open(bad), EConvertError);
}
