// A folder two levels below its layer: it builds and runs without being listed anywhere.
#include "tests/support/Screenshot.h"

#include <QFile>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One flat colour at a fixed size gives every inner pixel a known value. The widget is handed back
// so that the call can stand inside save.
QWidget& redPanel(QWidget& widget) {
    widget.setFixedSize(64, 48);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xE9, 0x08, 0x00));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
    return widget;
}

} // namespace

TEST(Screenshot, SavesTheGrabAsPNGInFoldersMadeAsNeeded) {
    QWidget widget;
    const QString name = QStringLiteral("support/nested/red-panel");
    // Removes what an earlier run left, so that the load below can only read a file written by
    // this save.
    QFile::remove(Screenshot::directory() + "/" + name + ".png");
    const QString path = Screenshot::save(redPanel(widget), name);
    ASSERT_EQ(path, Screenshot::directory() + "/" + name + ".png");
    QImage image;
    ASSERT_TRUE(image.load(path, "PNG"));
    // Compared with a fresh grab and not with 64 by 48, because a grab has more pixels where the
    // device pixel ratio is above 1.
    EXPECT_EQ(image.size(), widget.grab().size());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0xE9, 0x08, 0x00));

    // A name given with its suffix keeps it once.
    EXPECT_EQ(Screenshot::save(widget, name + ".png"), path);
}

TEST(Screenshot, NamesOutsideTheFolderSaveNothing) {
    QWidget widget;
    redPanel(widget);
    // The fifth name starts inside the folder and still climbs out: a/.. is the folder itself, the
    // next .. its parent.
    for (const char* name : {"", ".", "..", "../escaped", "a/../../escaped", "/tmp/escaped"}) {
        EXPECT_TRUE(Screenshot::save(widget, name).isEmpty()) << name;
    }
    EXPECT_FALSE(QFile::exists(Screenshot::directory() + "/../escaped.png"));
}
