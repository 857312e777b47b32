/*
 * Checks a row of page dots: the size the widget gives itself, how it keeps the current page in
 * range, and what it paints. Sizes are compared with a small table of cases, while painting is
 * judged by reading single pixels from a grabbed pixmap. Results are read straight after the
 * setters.
 */
#include "platform/ui/PageIndicator.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    int pages;
    qreal diameter;
    qreal spacing;
    QSize size;
};

} // namespace

// Width is dots, gaps and a margin of 44: six dots of 10 with five gaps of 10 give 110 + 44 = 154.
// With no pages the gap count comes to -1, hence 44 - 10 = 34. Height is 44 for dots of 8 and 10,
// but 54 for dots of 50.
TEST(PageIndicator, SizesItselfToItsDots) {
    for (const SizeCase& size : {SizeCase{0, 10, 10, {34, 44}}, SizeCase{6, 10, 10, {154, 44}},
                                 SizeCase{1, 8, 8, {52, 44}}, SizeCase{3, 50, 5, {204, 54}}}) {
        PageIndicator indicator;
        indicator.setDotDiameter(size.diameter);
        indicator.setDotSpacing(size.spacing);
        indicator.setNumberOfPages(size.pages);
        EXPECT_EQ(indicator.size(), size.size) << size.pages << " pages";
        EXPECT_EQ(indicator.sizeHint(), size.size);
    }
}

TEST(PageIndicator, KeepsItsSizeWhenGivenAnotherFrame) {
    View screen;
    screen.resize(600, 400);
    auto* indicator = new PageIndicator(&screen);
    indicator->setDotDiameter(10);
    indicator->setDotSpacing(10);
    indicator->setNumberOfPages(6);
    screen.show();

    indicator->setGeometry(40, 30, 400, 100);

    EXPECT_EQ(indicator->geometry(), QRect(40, 30, 154, 44));
}

TEST(PageIndicator, HoldsTheCurrentPageWithinThePages) {
    PageIndicator indicator;
    indicator.setNumberOfPages(3);
    indicator.setCurrentPage(7);
    EXPECT_EQ(indicator.currentPage(), 2);
    indicator.setCurrentPage(-1);
    EXPECT_EQ(indicator.currentPage(), 0);
    // Page 2 is the last of three; cutting down to one page has to pull it to 0 without another
    // setCurrentPage().
    indicator.setCurrentPage(2);
    indicator.setNumberOfPages(1);
    EXPECT_EQ(indicator.currentPage(), 0);
}

TEST(PageIndicator, FillsTheCurrentDotAndOutlinesTheOthers) {
    PageIndicator indicator;
    indicator.setBackgroundColor(Qt::black);
    indicator.setDotDiameter(10);
    indicator.setDotSpacing(10);
    indicator.setNumberOfPages(3);
    indicator.setCurrentPage(1);
    const QColor on = QColor::fromRgbF(0.9, 0.9, 0.9);
    const QColor off = QColor::fromRgbF(0.7, 0.7, 0.7);
    indicator.setCurrentPageIndicatorColor(on);
    indicator.setPageIndicatorColor(off);
    indicator.setOutlinesOtherDots(true);
    // Three dots of 10 with gaps of 10 in 94 by 44: the first from x 22, all from y 17.
    ASSERT_EQ(indicator.dotRect(0), QRectF(22, 17, 10, 10));
    ASSERT_EQ(indicator.dotRect(2), QRectF(62, 17, 10, 10));

    const QPixmap outlined = indicator.grab();
    // Dot 1 spans x 42 to 52, so 47 is its centre. 27 and 67 are the centres of dots 0 and 2,
    // hollow here and showing the background.
    EXPECT_EQ(TestImages::colorAt(outlined, {47, 22}).rgb(), on.rgb());
    EXPECT_EQ(TestImages::colorAt(outlined, {27, 22}).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(TestImages::colorAt(outlined, {67, 22}).rgb(), QColor(Qt::black).rgb());
    // Left edge of dot 0, where its outline runs. The check asks for some light there, not for the
    // exact colour.
    EXPECT_GT(TestImages::colorAt(outlined, {22, 22}).red(), 60);
    EXPECT_EQ(TestImages::colorAt(outlined, {10, 22}).rgb(), QColor(Qt::black).rgb());

    indicator.setOutlinesOtherDots(false);
    const QPixmap filled = indicator.grab();
    EXPECT_EQ(TestImages::colorAt(filled, {27, 22}).rgb(), off.rgb());
    EXPECT_EQ(TestImages::colorAt(filled, {47, 22}).rgb(), on.rgb());
}
