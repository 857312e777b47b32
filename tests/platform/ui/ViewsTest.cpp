/*
 * Checks single views by their values and by the pixels they paint. Most tests set up a widget on
 * the stack, render it with grab(), which works without showing it, and read colours at chosen
 * points through TestImages::colorAt. The points lie well inside or outside a shape, because exact
 * colours are compared and smoothed edges would blend them. The spinner test replaces waiting with
 * a clock moved by hand, and the picture test writes its own SVG into a temporary directory.
 */
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestImages.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Out of range values are clamped to the nearer end, infinities included, and NaN becomes 0. The
// tiny 1e-7 has to survive unchanged, so small values are not rounded away. Negative zero compares
// equal to zero, so its sign is not tested.
TEST(ProgressView, KeepsItsProgressWithinZeroAndOne) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float given;
        float kept;
    } cases[] = {
        {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f},          {-0.5f, 0.0f}, {1.5f, 1.0f},
        {inf, 1.0f},  {-inf, 0.0f},   {std::nanf(""), 0.0f}, {-0.0f, 0.0f}, {1e-7f, 1e-7f},
    };
    ProgressView view;
    view.resize(100, 4);
    for (const auto& c : cases) {
        // Starting from 0.5 each time shows that the value is really replaced: a setter that
        // merely ignored NaN would leave 0.5 and fail.
        view.setProgress(0.5f);
        view.setProgress(c.given);
        EXPECT_EQ(view.progress(), c.kept) << c.given;
    }
}

TEST(ProgressView, FillsItsShareOfTheTrack) {
    ProgressView view;
    view.resize(100, 4);
    view.setTrackTintColor(Qt::black);
    view.setProgressTintColor(Qt::red);
    view.setProgress(0.5f);
    const QPixmap drawn = view.grab();
    // At half progress the fill ends at x 50 of 100, so 25 lies in the filled part and 75 in the
    // bare track.
    EXPECT_EQ(TestImages::colorAt(drawn, {25, 2}), QColor(Qt::red));
    EXPECT_EQ(TestImages::colorAt(drawn, {75, 2}), QColor(Qt::black));
    // NaN counts as 0, so the point that was red a moment ago has to show the track again.
    view.setProgress(std::nanf(""));
    EXPECT_EQ(TestImages::colorAt(view.grab(), {25, 2}), QColor(Qt::black));
}

TEST(Label, WrapsIntoItsLinesAndCutsTheLastOne) {
    Label label;
    QFont font;
    font.setPixelSize(14);
    label.setFont(font);
    label.setText("one two three four five six seven eight nine ten");
    // A width of 0 asks for the unwrapped size. A third of that width forces the ten words onto at
    // least three lines, so limits of one and two both cut text off.
    const int wide = label.sizeThatFits(0).width();
    label.resize(wide / 3, 200);

    // For a limit of 1 or 2 the count in shown is exact. A limit of 0 means no limit, and there 3
    // is only the least number expected, since the breaks depend on the font.
    const struct {
        int lines;
        qsizetype shown;
        bool cut;
    } cases[] = {{1, 1, true}, {2, 2, true}, {0, 3, false}};
    for (const auto& c : cases) {
        label.setNumberOfLines(c.lines);
        const QStringList lines = label.displayedLines();
        // Stops the test before last() and first() are called on an empty list; the smallest count
        // in the table is 1.
        ASSERT_GE(lines.size(), c.shown) << c.lines;
        if (c.lines != 0) {
            EXPECT_EQ(lines.size(), c.shown) << c.lines;
        }
        // 0x2026 is the ellipsis character, expected only where text was left out.
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.cut) << c.lines;
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(lines.first()), label.width());
    }
    // Line breaks in the text always start a new line.
    label.setNumberOfLines(2);
    // At the full width neither part needs wrapping, so the two lines come from the line break
    // alone and fit the limit without an ellipsis.
    label.resize(wide, 200);
    label.setText("season 1 episode 2:10\nchannel 3");
    EXPECT_EQ(label.displayedLines(), QStringList({"season 1 episode 2:10", "channel 3"}));
    // Rounding up happens once, after the multiplication: with a spacing of 16.3 two lines need
    // 32.6 and give 33, while rounding each line first would give 34.
    EXPECT_EQ(label.heightForWidth(wide), std::ceil(2 * QFontMetricsF(font).lineSpacing()));
}

TEST(Label, DrawsItsShadowAtTheOffset) {
    // Full block characters leave no holes, so the middle column is sure to cross solid glyph and
    // solid shadow.
    Label label("\u2588\u2588\u2588");
    QFont font;
    font.setPixelSize(20);
    label.setFont(font);
    label.setTextColor(Qt::white);
    label.setShadowColor(Qt::red);
    label.setShadowOffset({0, 6});
    label.setBackgroundColor(Qt::black);
    // The extra height makes room below the text. The shadow lies 6 lower than the white glyphs
    // that cover it, so a red strip stays visible under them.
    label.resize(label.sizeHint() + QSize(0, 20));
    const QImage drawn = label.grab().toImage();
    bool shadowSeen = false;
    for (int y = 0; y < drawn.height(); ++y)
        shadowSeen = shadowSeen || drawn.pixelColor(label.width() / 2, y) == QColor(Qt::red);
    EXPECT_TRUE(shadowSeen);
}

TEST(ActivityIndicator, ShowsWhileAnimatingAndTurnsOnlyThen) {
    // Declared before the window, so it is destroyed after it and outlives the spinner that runs
    // on it.
    ManualTimeSource time;
    QWidget window;
    auto* spinner = new ActivityIndicator(&window);
    window.show();
    // Showing the window does not reveal a spinner that is not animating, and no timer is
    // scheduled for it either.
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(time.scheduledCount(), 0);

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isVisible());
    const int before = spinner->phase();
    time.advance(0.25);
    // Twelve phases make one turn per second, so a quarter of a second is three steps. The
    // remainder handles the wrap: from phase 10 it comes to 1.
    EXPECT_EQ(spinner->phase(), (before + 3) % 12);

    // Hidden with its window, it stops turning until it is shown again.
    window.hide();
    EXPECT_EQ(time.scheduledCount(), 0);
    window.show();
    // Exactly one: showing the window again must resume the turning without scheduling it twice.
    EXPECT_EQ(time.scheduledCount(), 1);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(time.scheduledCount(), 0);

    // Takes effect at once on a spinner that has already stopped: it reappears but does not start
    // turning.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}

// The static functions take a plain QWidget, so these properties do not require the widget to be a
// View.
TEST(View, AlphaAndBackgroundsOnAnyWidget) {
    QWidget plain;
    EXPECT_EQ(View::alpha(&plain), 1.0);
    View::setAlpha(&plain, 0.75);
    EXPECT_DOUBLE_EQ(View::alpha(&plain), 0.75);
    View::setAlpha(&plain, 1.0);
    // Full opacity removes the graphics effect instead of keeping one that does nothing. Values
    // below 0 are clamped to 0.
    EXPECT_EQ(plain.graphicsEffect(), nullptr);
    View::setAlpha(&plain, -1);
    EXPECT_EQ(View::alpha(&plain), 0.0);

    QPixmap tile(4, 4);
    tile.fill(Qt::darkGray);
    plain.resize(20, 20);
    // The alpha is still 0 from the check above and has to be restored, or the grab would show
    // nothing of the tile.
    View::setAlpha(&plain, 1);
    View::setBackgroundPattern(&plain, tile);
    // This point lies outside the first 4 by 4 tile, so the pattern has to repeat to reach it.
    EXPECT_EQ(TestImages::colorAt(plain.grab(), {15, 15}), QColor(Qt::darkGray));

    View rounded;
    rounded.resize(40, 40);
    rounded.setBackgroundColor(Qt::red);
    rounded.setCornerRadius(12);
    const QPixmap drawn = rounded.grab();
    EXPECT_EQ(TestImages::colorAt(drawn, {20, 20}), QColor(Qt::red));
    // With a radius of 12 the corner's circle is centred at (12, 12). The first pixel is about 16
    // away from that, hence outside the shape.
    EXPECT_NE(TestImages::colorAt(drawn, {0, 0}), QColor(Qt::red));
}

TEST(View, BackgroundsOnWidgetsThatFillWithAnotherRole) {
    // A button fills with its palette's button brush, not the window's.
    Button button;
    button.resize(40, 20);
    QPixmap tile(40, 20);
    tile.fill(Qt::darkRed);
    View::setBackgroundPattern(&button, tile);
    EXPECT_EQ(TestImages::colorAt(button.grab(), {20, 10}), QColor(Qt::darkRed));
    // The colour is set over a pattern that is still in place, and has to replace it.
    View::setBackgroundColor(&button, Qt::darkGreen);
    EXPECT_EQ(TestImages::colorAt(button.grab(), {20, 10}), QColor(Qt::darkGreen));
}

TEST(View, CornerRadiusOnAWidgetThatFillsFromItsPalette) {
    QWidget parent;
    parent.resize(60, 60);
    View::setBackgroundColor(&parent, Qt::blue);
    auto* plain = new QWidget(&parent);
    // The child's top left pixel is (10, 10) in the parent. Grabbing the parent rather than the
    // child lets the blue behind a rounded corner be seen.
    plain->setGeometry(10, 10, 40, 40);
    View::setBackgroundColor(plain, Qt::red);
    EXPECT_EQ(TestImages::colorAt(parent.grab(), {10, 10}), QColor(Qt::red));

    View::setCornerRadius(plain, 12);
    EXPECT_EQ(View::cornerRadius(plain), 12);
    QPixmap drawn = parent.grab();
    EXPECT_EQ(TestImages::colorAt(drawn, {30, 30}), QColor(Qt::red));
    EXPECT_EQ(TestImages::colorAt(drawn, {10, 10}), QColor(Qt::blue)) << "the corner shows through";

    // A background set later is rounded too; 0 gives the plain fill back.
    View::setBackgroundColor(plain, Qt::green);
    drawn = parent.grab();
    EXPECT_EQ(TestImages::colorAt(drawn, {30, 30}), QColor(Qt::green));
    EXPECT_EQ(TestImages::colorAt(drawn, {10, 10}), QColor(Qt::blue));
    View::setCornerRadius(plain, 0);
    EXPECT_EQ(TestImages::colorAt(parent.grab(), {10, 10}), QColor(Qt::green));
}

TEST(Images, FindsPicturesByNameAndDrawsVectorsAtTheirSize) {
    QTemporaryDir dir;
    QFile svg(dir.filePath("test_mark.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="18" viewBox="0 0 32 18">
<rect width="32" height="18" fill="#00ff00"/></svg>)");
    // Closing writes out what the file has buffered, so the picture is complete before it is
    // looked up.
    svg.close();
    Images::addSearchPath(dir.path());

    const QPixmap natural = Images::imageNamed("test_mark");
    ASSERT_FALSE(natural.isNull());
    // Sizes are compared in device independent units, so a screen with a higher pixel ratio does
    // not change the outcome.
    EXPECT_EQ(natural.deviceIndependentSize(), QSizeF(32, 18));
    // ".png" names find the vector picture of the same name.
    EXPECT_FALSE(Images::imageNamed("test_mark.png").isNull());
    EXPECT_EQ(Images::imageNamed("test_mark", {64, 36}).deviceIndependentSize(), QSizeF(64, 36));
    EXPECT_TRUE(Images::imageNamed("no_such_picture").isNull());

    ImageView view;
    view.resize(64, 36);
    view.setImageNamed("no_such_picture");
    EXPECT_TRUE(view.image().isNull());
    view.setImageNamed("test_mark");
    // The view is twice the picture's 32 by 18. Unscaled, the picture would not reach (60, 30)
    // even when centred, so green there proves that it was scaled up.
    EXPECT_EQ(TestImages::colorAt(view.grab(), {60, 30}), QColor(Qt::green));
}

TEST(ImageView, ContentModesPlaceThePicture) {
    const QRectF bounds(0, 0, 200, 100);
    const QSizeF square(50, 50);
    using Mode = ImageView::ContentMode;
    // A 50 by 50 picture in 200 by 100 has scales of 4 across and 2 down. Fitting takes 2, giving
    // 100 by 100 centred at x 50; filling takes 4, giving 200 by 200 that starts at y -50 and
    // overflows. Center keeps the size, with margins of 75 and 25.
    EXPECT_EQ(ImageView::targetRect(square, bounds, Mode::ScaleToFill), bounds);
    EXPECT_EQ(ImageView::targetRect(square, bounds, Mode::ScaleAspectFit), QRectF(50, 0, 100, 100));
    EXPECT_EQ(ImageView::targetRect(square, bounds, Mode::ScaleAspectFill),
              QRectF(0, -50, 200, 200));
    EXPECT_EQ(ImageView::targetRect(square, bounds, Mode::Center), QRectF(75, 25, 50, 50));
}

// The view keeps its picture scaled for its size and mode; whatever changes one of them draws
// anew instead of the scaled picture it kept.
TEST(ImageView, DrawsAnewForANewPictureSizeOrMode) {
    QPixmap halves(20, 10);
    halves.fill(Qt::red);
    {
        // The inner block ends the painter before the pixmap is handed on; a pixmap should not be
        // copied while a painter is active on it.
        QPainter painter(&halves);
        painter.fillRect(10, 0, 10, 10, Qt::blue);
    }
    QPixmap green(20, 10);
    green.fill(Qt::green);

    ImageView view;
    view.resize(40, 20);
    view.setImage(halves);
    EXPECT_EQ(TestImages::colorAt(view.grab(), {5, 10}), QColor(Qt::red));
    EXPECT_EQ(TestImages::colorAt(view.grab(), {35, 10}), QColor(Qt::blue));

    // Same size as the first picture, so only the picture itself can tell the view that its scaled
    // copy is out of date.
    view.setImage(green);
    EXPECT_EQ(TestImages::colorAt(view.grab(), {5, 10}), QColor(Qt::green));
    view.resize(80, 40);
    // Outside the former 40 by 20 area, so a picture kept at the old scale would not reach here.
    EXPECT_EQ(TestImages::colorAt(view.grab(), {75, 35}), QColor(Qt::green));
    view.setContentMode(ImageView::ContentMode::Center);
    // Centred at its own 20 by 10 in 80 by 40, the picture covers x 30 to 50 and y 15 to 25,
    // leaving (5, 5) bare and (40, 20) green.
    EXPECT_NE(TestImages::colorAt(view.grab(), {5, 5}), QColor(Qt::green));
    EXPECT_EQ(TestImages::colorAt(view.grab(), {40, 20}), QColor(Qt::green));
    view.setContentMode(ImageView::ContentMode::ScaleToFill);
    EXPECT_EQ(TestImages::colorAt(view.grab(), {5, 5}), QColor(Qt::green));
}
