/*
 * Checks that copying a picture puts its exact pixels on the clipboard and leaves the current
 * folder empty, and that a null picture keeps what the clipboard already holds.
 */
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/diagrams/PictureClipboard.h"
#include "tests/support/ScopedCurrentFolder.h"

namespace {

TEST(PictureClipboard, TheImageGoesToTheClipboardWithoutAFile)
{
    // The highest values are 8 * 29 = 232 and 12 * 19 = 228, so no channel overflows and each
    // pixel has its own colour: a shifted or mirrored copy would fail.
    QImage picture(30, 20, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(8 * x, 12 * y, 255 - 8 * x));
    }
    QTemporaryDir folder;
    ScopedCurrentFolder current(folder.path());

    CopyPictureToClipboard(picture);
    CopyPictureToClipboard(picture);

    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(copied.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(copied.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
    }
    // Hidden entries are listed too, so a dot file left behind also counts.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST(PictureClipboard, ANullPictureLeavesTheClipboardAlone)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_NO_THROW(CopyPictureToClipboard(QImage()));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

}  // namespace
