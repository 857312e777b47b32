/*
 * Checks the pictures built into the program as resources: that each is a small SVG that Qt can
 * draw, that the names in use and the files match in both directions, and that sizes, aspects and
 * centring fit their use. The two name tables are the reference, so adding, renaming or dropping a
 * picture means changing them as well. Names become resource paths through imagePath(), and
 * questions about the drawing itself are answered by rendering to an image and looking at its
 * pixels. The last test judges no look; it paints all pictures on one sheet for a person to view.
 */
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Named images are looked up as the screens name them: a trailing ".png" of the
// name is dropped, and the picture is the SVG of that name.
QString imagePath(QString name) {
    // Both "btn_player_play.png" and "btn_player_play" end up as the path of btn_player_play.svg;
    // 4 is the length of the ending.
    if (name.endsWith(QStringLiteral(".png")))
        name.chop(4);
    return QStringLiteral(":/images/%1.svg").arg(name);
}

// Names the screens, the player and the storyboard ask for, as they write them.
const char* const screenImageNames[] = {
    "bg_main-Portrait",
    "bg_main-Landscape",
    "bg_details_carousel-Portrait",
    "bg_details_carousel-Landscape",
    "bg_navigationbar",
    "bg_tabbar",
    "bg_table_element",
    "bg_table_element_pressed",
    "bg_table_header",
    "bg_player_navbar.png",
    "bg_player_navbar_ios6.png",
    "btn_player_pause",
    "btn_player_play",
    "btn_player_play.png",
    "btn_player_stop",
    "pauseicon.png",
    "seeker_bar_post.png",
    "seeker_bar_pre.png",
    "btn_season.png",
    "btn_setting_menu_pressed",
    "decal_main_bottom",
    "ic_tabbar_home",
    "ic_tabbar_home_pressed",
    "ic_tabbar_catalog",
    "ic_tabbar_catalog_pressed",
    "ic_tabbar_live",
    "ic_tabbar_live_pressed",
    "ic_tabbar_settings",
    "ic_tabbar_settings_pressed",
    "no_image_big",
    "no_image_small",
    "settings_arrow_down",
    "settings_arrow_up",
    "Splash_6_portrait",
    "Splash_6_landscape",
    "Splash_7_portrait",
    "Splash_7_landscape",
};

// Pictures of the scenes and nibs whose names are ours: the app's mark, the player's other
// buttons and slider thumb, the live button, the play and refresh buttons, the login fields and
// button, the carousel's and the slider cell's decorations, the switcher and the language lists'
// checkmark.
const char* const sceneImageNames[] = {
    "qvr",
    "qvr_logo",
    "qvr_mark",
    "btn_player_audio",
    "btn_player_subtitles",
    "btn_player_subtitles_selected",
    "seeker_thumb",
    "btn_play",
    "btn_play_pressed",
    "btn_refresh",
    "btn_refresh_pressed",
    "btn_watch_live",
    "btn_watch_live_pressed",
    "bg_login_field",
    "btn_login",
    "btn_login_pressed",
    "decal_carousel_active",
    "decal_slider_selected",
    "btn_switcher",
    "btn_switcher_selected",
    "ic_checkmark",
};

// Lists what is really in the resources, independent of the name tables. The sorting gives the
// contact sheet a steady order.
QStringList resourceImages() {
    QStringList paths;
    QDirIterator it(QStringLiteral(":/images"), {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext())
        paths << it.next();
    paths.sort(Qt::CaseInsensitive);
    return paths;
}

QImage rendered(const QString& path, const QSize& size) {
    QSvgRenderer renderer(path);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Cleared to transparent, its alpha later tells what the
    // picture has drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// The bounding box of what is drawn (alpha above a trace).
QRect drawnBounds(const QImage& image) {
    // The edges start inside out, so the first drawn pixel sets all four.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha runs to 255; 8 or less is taken for a faint rim of smoothing and not for
            // drawing.
            if (qAlpha(image.pixel(x, y)) <= 8)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // If right was not moved, nothing was drawn and the rectangle is null. Otherwise both corners
    // belong to it, so a single pixel gives 1 × 1.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Loads the picture anew on each call, which is fine for a test; the size is the one the SVG
// itself declares.
QSize defaultSize(const QString& path) {
    return QSvgRenderer(path).defaultSize();
}

} // namespace

TEST(Images, EveryImageIsAValidSmallTinySvgThatDrawsSomething) {
    const QStringList paths = resourceImages();
    // Without this an empty resource folder would pass, as the loop would have nothing to check.
    ASSERT_FALSE(paths.isEmpty());
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray text = file.readAll();
        // Keeps each file below 4 KB of SVG text.
        EXPECT_LT(text.size(), 4096) << qPrintable(path);
        EXPECT_TRUE(text.contains("baseProfile=\"tiny\"")) << qPrintable(path);
        // Qt's renderer ignores these, so a picture using them would not look as drawn.
        for (const char* unsupported : {"<filter", "style=", "<style", "<text", "<image", "mask="})
            EXPECT_FALSE(text.contains(unsupported)) << qPrintable(path) << " uses " << unsupported;

        QSvgRenderer renderer(path);
        // The checks from here on build on each other: an invalid file has no useful size, and an
        // empty size gives no image to draw into. Hence the ASSERTs, which end the test at the
        // first such picture.
        ASSERT_TRUE(renderer.isValid()) << qPrintable(path);
        const QSize size = renderer.defaultSize();
        ASSERT_FALSE(size.isEmpty()) << qPrintable(path);
        // A file can be valid and still show nothing, for instance if all its shapes are
        // transparent, so the pixels are looked at.
        EXPECT_FALSE(drawnBounds(rendered(path, size)).isEmpty())
            << qPrintable(path) << " draws nothing";
    }
}

TEST(Images, EveryNameAskedForExistsAndNothingElseIsShipped) {
    // A set, because some names are listed both with and without ".png" and stand for one file.
    QSet<QString> named;
    for (const char* name : screenImageNames)
        named.insert(imagePath(QString::fromLatin1(name)));
    for (const char* name : sceneImageNames)
        named.insert(imagePath(QString::fromLatin1(name)));
    // First direction: each listed name has its file.
    for (const QString& path : named)
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path) << " is missing";
    // Second direction: a file that is in neither table fails here, so leftovers do not stay in
    // the program.
    for (const QString& path : resourceImages())
        EXPECT_TRUE(named.contains(path))
            << qPrintable(path) << " is shipped but nobody asks for it";
}

TEST(Images, NamesDifferingOnlyByPngAreTheSamePicture) {
    EXPECT_EQ(imagePath(QStringLiteral("btn_player_play.png")),
              imagePath(QStringLiteral("btn_player_play")));
    // A name without the ending passes through unchanged, although the tables list this one with
    // it.
    EXPECT_EQ(imagePath(QStringLiteral("btn_season")), QStringLiteral(":/images/btn_season.svg"));
}

// Pictures that take each other's place, such as normal and pressed, need equal sizes, or the
// control would change its size or stretch the picture on the switch.
TEST(Images, TwinsHaveTheSizeOfTheirNormalPicture) {
    const struct {
        const char* normal;
        const char* twin;
    } twins[] = {
        {"ic_tabbar_home", "ic_tabbar_home_pressed"},
        {"ic_tabbar_catalog", "ic_tabbar_catalog_pressed"},
        {"ic_tabbar_live", "ic_tabbar_live_pressed"},
        {"ic_tabbar_settings", "ic_tabbar_settings_pressed"},
        {"bg_table_element", "bg_table_element_pressed"},
        {"settings_arrow_down", "settings_arrow_up"},
        {"btn_player_play", "btn_player_pause"},
        {"btn_player_play", "btn_player_stop"},
        {"btn_player_subtitles", "btn_player_subtitles_selected"},
        {"btn_play", "btn_play_pressed"},
        {"btn_refresh", "btn_refresh_pressed"},
        {"btn_watch_live", "btn_watch_live_pressed"},
        {"btn_switcher", "btn_switcher_selected"},
        {"seeker_bar_post", "seeker_bar_pre"},
        {"Splash_6_portrait", "Splash_7_portrait"},
        {"Splash_6_landscape", "Splash_7_landscape"},
    };
    // Sizes are compared exactly. Play is paired with both pause and stop, which makes all three
    // equal.
    for (const auto& pair : twins) {
        EXPECT_EQ(defaultSize(imagePath(pair.normal)), defaultSize(imagePath(pair.twin)))
            << pair.normal << " / " << pair.twin;
    }
}

// Checks the direction for all the cases and the exact size for the main background only.
TEST(Images, PicturesByOrientationHaveTheirOrientationsAspect) {
    const struct {
        const char* name;
        bool landscape;
    } cases[] = {
        {"bg_main-Landscape", true},
        {"bg_main-Portrait", false},
        {"Splash_7_landscape", true},
        {"Splash_7_portrait", false},
        // The slider's panel lies under the details in portrait and beside them in landscape.
        {"bg_details_carousel-Portrait", true},
        {"bg_details_carousel-Landscape", false},
    };
    for (const auto& c : cases) {
        const QSize size = defaultSize(imagePath(c.name));
        // Compared as two truth values, so one line serves both directions; a square picture would
        // count as not landscape.
        EXPECT_EQ(size.width() > size.height(), c.landscape) << c.name;
    }
    EXPECT_EQ(defaultSize(imagePath("bg_main-Landscape")), QSize(1024, 768));
    EXPECT_EQ(defaultSize(imagePath("bg_main-Portrait")), QSize(768, 1024));
}

TEST(Images, PlaceholdersAreSixteenByNine) {
    for (const char* name : {"no_image_big", "no_image_small"}) {
        const QSize size = defaultSize(imagePath(name));
        // Multiplied crosswise to stay in whole numbers: 320 × 180 gives 2880 on both sides, while
        // a division would need rounding.
        EXPECT_EQ(size.width() * 9, size.height() * 16) << name;
    }
}

// Icons (the square pictures) are drawn centred in their box, so buttons and tab items line up
// by their frames.
TEST(Images, IconsAreCentredInTheirBox) {
    for (const QString& path : resourceImages()) {
        // Drawn at four times the size, the edges can be found to a quarter of a pixel.
        const QSize size = defaultSize(path) * 4;
        // Being square is what marks an icon here, so a square picture of another kind would be
        // held to the same rule.
        if (size.width() != size.height())
            continue;
        const QRect drawn = drawnBounds(rendered(path, size));
        // From the middle of what is drawn to the middle of the box. A 24 px icon is rendered at
        // 96; if it covers pixels 10 to 89, its middle is 50 against 48, an offset of 2, reported
        // as 0.5 px.
        const QPointF offset = QRectF(drawn).center() - QRectF(QPointF(0, 0), size).center();
        // At most 2 px off at the picture's own size (rendered 4 times larger here).
        EXPECT_LE(std::abs(offset.x()), 2 * 4) << qPrintable(path) << " x " << offset.x() / 4;
        EXPECT_LE(std::abs(offset.y()), 2 * 4) << qPrintable(path) << " y " << offset.y() / 4;
    }
}

// Every picture on the app's dark ground, fitted to a cell, with the small ones also at the 30 px
// they are used at, so the look can be reviewed in build/screenshots/resources.png.
TEST(Images, ContactSheet) {
    const QStringList paths = resourceImages();
    const int columns = 8;
    const QSize cell(200, 180);
    const QRect area(10, 10, 180, 120);
    // Rounded up, so a last row that is not full still gets its space: 9 pictures give (9 + 7) / 8
    // = 2 rows.
    const int rows = int((paths.size() + columns - 1) / columns);
    QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_RGB32);
    sheet.fill(QColor(0x17, 0x18, 0x1A));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Fills row by row: picture 10 goes to column 2 of row 1, at (400, 180).
        const QPoint origin(int(i % columns) * cell.width(), int(i / columns) * cell.height());
        QSvgRenderer renderer(paths.at(i));
        const QSize size = renderer.defaultSize();
        // Both sides must be at most 64 for a picture to count as small; a long thin one is
        // treated as large.
        const bool small = size.width() <= 64 && size.height() <= 64;
        // A small picture gets only the left 120 × 120, which ends at 130 and leaves room for the
        // second, 30 px drawing from 145 on.
        const QRect fitArea = small ? QRect(area.topLeft(), QSize(120, 120)) : area;
        // Fitted with its aspect kept and then centred: 1024 × 768 in 180 × 120 becomes 160 × 120,
        // with 10 free on each side.
        QSizeF fitted = QSizeF(size).scaled(QSizeF(fitArea.size()), Qt::KeepAspectRatio);
        QRectF target(QPointF(origin + fitArea.topLeft()) +
                          QPointF((fitArea.width() - fitted.width()) / 2,
                                  (fitArea.height() - fitted.height()) / 2),
                      fitted);
        painter.setPen(QColor(0x2C, 0x31, 0x34));
        // Half a pixel outside the picture, so the frame shows its box without covering its edge.
        painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
        renderer.render(&painter, target);
        if (small) {
            const QSizeF actual = QSizeF(size).scaled(QSizeF(30, 30), Qt::KeepAspectRatio);
            renderer.render(&painter, QRectF(QPointF(origin + QPoint(145, 55)), actual));
        }
        painter.setPen(QColor(0xCC, 0xCC, 0xCC));
        // The name and the declared size, not the size on the sheet, so odd dimensions can be
        // spotted.
        const QString label = QFileInfo(paths.at(i)).completeBaseName() +
                              QStringLiteral("\n%1×%2").arg(size.width()).arg(size.height());
        // Starts at 134, below the picture area that ends at 130, and stops at 178 of the cell's
        // 180. File names have no spaces to break at, so they may wrap anywhere.
        painter.drawText(QRect(origin + QPoint(4, 134), QSize(cell.width() - 8, 44)),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, label);
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    // The build directory is a macro with a string literal, joined to the rest at compile time.
    const QString dir = QStringLiteral(QVR_BUILD_DIR "/screenshots");
    // mkpath() also succeeds if the folder is already there, so repeated runs overwrite the old
    // sheet.
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(sheet.save(dir + QStringLiteral("/resources.png")));
}
