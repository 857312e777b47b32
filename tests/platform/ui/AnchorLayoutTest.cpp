/*
 * Builds constraints one by one or from visual format strings, adds them to the layout of a
 * container and compares the resulting geometry with exact rectangles. The fixture owns the
 * container, and its layout is fetched once per test. Most checks force a layout first and then
 * read the geometry; one leaves the work to the event loop. Widths and heights of 1024 and 768 are
 * swapped to stand for the two orientations.
 */
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Label.h"

#include "tests/support/Wait.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using A = LayoutAttribute;

class AnchorLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        container.resize(1024, 768);
        layout = AnchorLayout::forView(&container);
        ASSERT_NE(layout, nullptr);
    }

    // The widget belongs to the container, which deletes it; tests hold plain pointers.
    QWidget* child(const char* name) {
        auto* widget = new QWidget(&container);
        widget->setObjectName(name);
        return widget;
    }

    // Pending changes are applied only when a layout runs, so reading the geometry directly could
    // give the previous rectangle.
    QRect placed(QWidget* widget) {
        layout->layoutIfNeeded();
        return widget->geometry();
    }

    QWidget container;
    AnchorLayout* layout = nullptr;
};

} // namespace

TEST_F(AnchorLayoutTest, CentreWidthAndEdgesInBothOrientations) {
    // The status view of the screens: centred, 500 wide, as tall as the view.
    QWidget* status = child("status");
    layout->addConstraints({
        LayoutConstraint::constraintWithItem(status, A::CenterX, &container, A::CenterX),
        LayoutConstraint::constraintWithItem(status, A::CenterY, &container, A::CenterY),
        LayoutConstraint::constraintWithItem(status, A::Width, 500),
        LayoutConstraint::constraintWithItem(status, A::Bottom, &container, A::Bottom),
    });
    // The left edge is (1024 - 500) / 2 = 262. No height is given: a centre at 384 and a bottom at
    // 768 leave only a top of 0 and the full height. At a width of 768 the left edge becomes 134.
    EXPECT_EQ(placed(status), QRect(262, 0, 500, 768));
    container.resize(768, 1024);
    EXPECT_EQ(placed(status), QRect(134, 0, 500, 1024));
}

TEST_F(AnchorLayoutTest, AConstantChangedAtRunTimeLaysOutAgain) {
    QWidget* box = child("box");
    const LayoutConstraintPtr width = LayoutConstraint::constraintWithItem(box, A::Width, 100);
    const LayoutConstraintPtr gap =
        LayoutConstraint::constraintWithItem(box, A::Top, &container, A::Top, 1.0, 50);
    layout->addConstraints({
        width,
        gap,
        LayoutConstraint::constraintWithItem(box, A::CenterX, &container, A::CenterX),
        LayoutConstraint::constraintWithItem(box, A::Height, &container, A::Height, 0.5, 0),
    });
    container.show();
    // The left edge is (1024 - 100) / 2 = 462, and the height is half of 768.
    EXPECT_EQ(placed(box), QRect(462, 50, 100, 384));

    width->setConstant(300);
    gap->setConstant(-10);
    // The event loop lays out by itself.
    ASSERT_TRUE(waitFor([&] { return box->width() == 300; }));
    // The new width moves the left edge to (1024 - 300) / 2 = 362. The negative top is kept, not
    // clamped to the container.
    EXPECT_EQ(box->geometry(), QRect(362, -10, 300, 384));

    layout->removeConstraint(width);
    // The test still holds the removed constraint, so changing it must work without a layout
    // behind it.
    width->setConstant(20);
    EXPECT_EQ(width->layout(), nullptr);
}

TEST_F(AnchorLayoutTest, VisualFormatSetsSwappedByOrientation) {
    QWidget* details = child("details");
    QWidget* slider = child("slider");
    const QHash<QString, QWidget*> views = {{"detailsView", details}, {"contentSlider", slider}};
    const auto set = [&](const QStringList& formats, const QHash<QString, double>& metrics) {
        QList<LayoutConstraintPtr> constraints;
        for (const QString& format : formats)
            constraints += LayoutConstraint::constraintsWithVisualFormat(format, metrics, views);
        return constraints;
    };
    const QList<LayoutConstraintPtr> portrait =
        set({"V:|-(0)-[detailsView]-[contentSlider(height)]-(0)-|", "H:|-(0)-[detailsView]-(0)-|",
             "H:|-(0)-[contentSlider]-(0)-|"},
            {{"height", 212}});
    const QList<LayoutConstraintPtr> landscape =
        set({"H:|-(0)-[detailsView]-(0)-[contentSlider(width)]-(0)-|",
             "V:|-(0)-[detailsView]-(0)-|", "V:|-(0)-[contentSlider]-(0)-|"},
            {{"width", 256}});
    // The format along the stacking axis gives four constraints: two edges, the gap and the size.
    // The two across it give two each, for the edges.
    EXPECT_EQ(portrait.size(), 8);
    EXPECT_EQ(landscape.size(), 8);

    container.resize(768, 1024);
    layout->addConstraints(portrait);
    // The slider starts at 1024 - 212 = 812. The plain "-" between the views is a gap of 8, so the
    // details end at 804.
    EXPECT_EQ(placed(slider), QRect(0, 812, 768, 212));
    // The standard gap between two views.
    EXPECT_EQ(placed(details), QRect(0, 0, 768, 804));

    container.resize(1024, 768);
    // The old set goes first, because it pins the slider to a height of 212 while the new one
    // stretches it over the full 768.
    layout->removeConstraints(portrait);
    layout->addConstraints(landscape);
    EXPECT_EQ(placed(slider), QRect(768, 0, 256, 768));
    EXPECT_EQ(placed(details), QRect(0, 0, 768, 768));
}

TEST_F(AnchorLayoutTest, ViewsPlacedByTheirContainerAnchorOthers) {
    // The settings strip stands at the right edge of the menu column, which the split view
    // places itself; the decoration is pinned to the bottom at its own height.
    QWidget* menu = child("menu");
    // No constraint gives the menu a place or size of its own, so its geometry set here serves as
    // a fixed anchor: the strip starts at its right edge, 200.
    menu->setGeometry(0, 0, 200, 768);
    QWidget* strip = child("strip");
    QWidget* gradient = child("gradient");
    const QHash<QString, QWidget*> views = {
        {"tabBar", menu}, {"settingsTabBarShadow", strip}, {"gradientImageView", gradient}};
    for (const char* format :
         {"H:[tabBar]-0-[settingsTabBarShadow(width)]", "V:|-0-[settingsTabBarShadow]-0-|",
          "H:|-0-[gradientImageView]-0-|", "V:[gradientImageView(height)]-0-|"})
        layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
            format, {{"width", 4}, {"height", 76}}, views));
    EXPECT_EQ(placed(strip), QRect(200, 0, 4, 768));
    // The top is 768 - 76 = 692.
    EXPECT_EQ(placed(gradient), QRect(0, 692, 1024, 76));
    // Being named in a format must not make the layout move the menu.
    EXPECT_EQ(menu->geometry(), QRect(0, 0, 200, 768));
}

TEST_F(AnchorLayoutTest, AMissingSizeIsTheSizeTheViewAsksFor) {
    auto* label = new Label("Caption", &container);
    layout->addConstraints({
        LayoutConstraint::constraintWithItem(label, A::Left, &container, A::Left, 1.0, 15),
        LayoutConstraint::constraintWithItem(label, A::Bottom, &container, A::Bottom, 1.0, -10),
    });
    const QSize hint = label->sizeHint();
    // Only a left and a bottom edge are given, so both sizes come from the hint. The constant of
    // -10 lifts the bottom edge to 758; a hint 20 high would put the top at 738.
    EXPECT_EQ(placed(label), QRect(QPoint(15, 768 - 10 - hint.height()), hint));
}

TEST_F(AnchorLayoutTest, UnreadableFormatsGiveNoConstraints) {
    QWidget* a = child("a");
    const QHash<QString, QWidget*> views = {{"a", a}};
    // In order: an unknown view, an unknown metric, a missing bracket, a gap without its closing
    // dash and text after the end. The readable part of such a format must not yield constraints
    // either.
    for (const char* format : {"H:|-[b]-|", "H:|-(x)-[a]", "H:[a", "H:[a]-10[a]", "H:[a]|x"}) {
        EXPECT_TRUE(LayoutConstraint::constraintsWithVisualFormat(format, {}, views).isEmpty())
            << format;
    }
    // The same view in a readable format gives its two edges, so the empty lists above are due to
    // the formats.
    EXPECT_EQ(LayoutConstraint::constraintsWithVisualFormat("H:|-[a]-|", {}, views).size(), 2);
}
