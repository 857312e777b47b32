/*
 * Gives a button different titles, colours and images per state and checks both what its getters
 * report and what it paints, then how taps arrive and where its accessible name comes from. Plain
 * coloured pixmaps stand in for artwork, so one sampled pixel tells which image is in use.
 */
#include "platform/ui/Button.h"

#include "tests/support/TestImages.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPixmap pixmapOf(const QColor& color) {
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return pixmap;
}

// A missing pixmap becomes an invalid colour, which differs from every colour in the table, so an
// absent image fails the comparison.
QColor colorOf(const QPixmap& pixmap) {
    return pixmap.isNull() ? QColor() : TestImages::colorAt(pixmap, {1, 1});
}

// Samples close to the corner, where the background shows clear of the title and the image.
QColor drawnAtCorner(Button& button) {
    return TestImages::colorAt(button.grab(), {2, 2});
}

} // namespace

TEST(Button, DrawsTheValuesOfItsStateFallingBackToNormal) {
    Button button;
    button.resize(120, 40);
    button.setTitle("Play");
    button.setTitle("Chosen", ControlState::Selected);
    button.setTitleColor(Qt::white);
    button.setTitleColor(Qt::red, ControlState::Highlighted);
    button.setTitleColor(Qt::green, ControlState::Selected);
    button.setTitleColor(Qt::gray, ControlState::Disabled);
    button.setImage(pixmapOf(Qt::white));
    button.setImage(pixmapOf(Qt::green), ControlState::Selected);
    button.setBackgroundImage(pixmapOf(Qt::darkGray));
    button.setBackgroundImage(pixmapOf(Qt::darkRed), ControlState::Highlighted);
    button.setBackgroundImage(pixmapOf(Qt::darkGreen), ControlState::Selected);
    button.show();

    struct Case {
        const char* name;
        bool pressed;
        bool selected;
        bool enabled;
        const char* title;
        QColor titleColor;
        QColor image;
        QColor background;
    };
    // Values fall back one by one, not as a set. The pressed row has its own title colour and
    // background but takes the normal title and image; the disabled row has only its own title
    // colour.
    const Case cases[] = {
        {"normal", false, false, true, "Play", Qt::white, Qt::white, Qt::darkGray},
        {"pressed", true, false, true, "Play", Qt::red, Qt::white, Qt::darkRed},
        {"selected", false, true, true, "Chosen", Qt::green, Qt::green, Qt::darkGreen},
        // Selected and pressed has no values of its own: the selected ones apply.
        {"selected, pressed", true, true, true, "Chosen", Qt::green, Qt::green, Qt::darkGreen},
        {"disabled", false, false, false, "Play", Qt::gray, Qt::white, Qt::darkGray},
    };
    for (const Case& c : cases) {
        button.setEnabled(c.enabled);
        button.setSelected(c.selected);
        button.setDown(c.pressed);
        EXPECT_EQ(button.isHighlighted(), c.pressed) << c.name;
        EXPECT_EQ(button.currentTitle(), c.title) << c.name;
        EXPECT_EQ(button.currentTitleColor(), c.titleColor) << c.name;
        EXPECT_EQ(colorOf(button.currentImage()), c.image) << c.name;
        EXPECT_EQ(colorOf(button.currentBackgroundImage()), c.background) << c.name;
        EXPECT_EQ(drawnAtCorner(button), c.background) << c.name;
        // Lets go before the next row changes the enabled and selected states.
        button.setDown(false);
    }
}

TEST(Button, TapsByPointerAndKeyboardButNotWhenDisabled) {
    QWidget window;
    auto* button = new Button(&window);
    button->setTitle("Log in");
    button->setGeometry(10, 10, 120, 40);
    window.show();
    // The focus check further down needs an active window.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int taps = 0;
    QObject::connect(button, &Button::tapped, [&] { ++taps; });

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // A press that ends outside the button is no tap.
    QTest::mousePress(button, Qt::LeftButton);
    // The button is 120 by 40, so a release at (300, 300) lies well outside it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(taps, 1);

    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(button, Qt::Key_Return);
    // One mouse click, then Space and Return: three taps. The count must stay there once the
    // button is disabled.
    EXPECT_EQ(taps, 3);

    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(taps, 3);
}

TEST(Button, TheAccessibleNameFollowsTheTitleUnlessOneIsSet) {
    Button button;
    button.setTitle("Play");
    EXPECT_EQ(button.accessibleName(), "Play");
    button.setTitle("Stop", ControlState::Selected);
    button.setSelected(true);
    // The name follows the title of the current state, not the one set last for the normal state.
    EXPECT_EQ(button.accessibleName(), "Stop");

    Button icon;
    icon.setImage(pixmapOf(Qt::white));
    // The name is set before the title, so a later setTitle that overwrote it would be noticed.
    icon.setAccessibleName("Subtitles");
    icon.setTitle("CC");
    EXPECT_EQ(icon.accessibleName(), "Subtitles");
}
