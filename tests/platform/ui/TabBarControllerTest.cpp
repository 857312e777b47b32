/*
 * Checks a controller with three tabs, home, list and live, the second of them inside a navigation
 * controller. Tabs are chosen by index, mouse or touch, and the tests then look at the lifecycle
 * log, the drawn pixels or the keyboard focus. The shared appearance is global to the process, so
 * the fixture resets it before and after each test to keep colours and pictures from leaking into
 * the next. An item's or bar's own settings win over the shared ones, and those win over the
 * built-in look.
 */
#include "platform/ui/TabBarController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarAppearance.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

#include "tests/platform/ui/LoggingViewController.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Tabs : public ::testing::Test {
protected:
    void SetUp() override {
        TabBarAppearance::shared().reset();
        for (const char* name : {"home", "list", "live"}) {
            auto* screen = new LoggingViewController(QString::fromLatin1(name), &log);
            screen->setTitle(QString::fromLatin1(name));
            screens.append(screen);
        }
        tabs = new TabBarController;
        tabs->setViewControllers(
            {screens.at(0), new NavigationController(screens.at(1)), screens.at(2)});
        window.setRootViewController(tabs);
        window.show();
        // Drops the first tab's own appearance calls, so a test sees only what it causes.
        log.clear();
    }

    void TearDown() override {
        TabBarAppearance::shared().reset();
        // Deletes what is waiting for deleteLater while the log that the screens write to still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A widget gets the focus only in an active window, so the window is activated first. The wait
    // uses EXPECT because ASSERT returns without a value and can't stand in a function that
    // returns one. The field belongs to the first screen's view, which deletes it.
    QLineEdit* focusedFieldOnTheFirstScreen() {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* field = new QLineEdit(screens.at(0)->view());
        field->show();
        field->setFocus(Qt::TabFocusReason);
        return field;
    }

    // Grabs one button alone, so the colours of its neighbours can't be found in the picture.
    QImage tabPicture(int index) { return tabs->tabBar()->buttonAt(index)->grab().toImage(); }

    ManualTimeSource clock;
    QStringList log;
    Window window;
    QList<LoggingViewController*> screens;
    TabBarController* tabs = nullptr;
};

QPixmap filled(const QColor& color) {
    QPixmap pixmap(24, 24);
    pixmap.fill(color);
    return pixmap;
}

// Looks for the exact colour, which works because the pictures used here are one flat colour;
// pixels blended at an edge don't count.
bool hasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

TEST_F(Tabs, TheFirstTabShowsAndSwitchingSendsTheLifecycle) {
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(screens.at(0)->isOnScreen());
    EXPECT_FALSE(screens.at(1)->isViewLoaded()) << "a tab's screen is made when it is chosen";
    EXPECT_EQ(screens.at(0)->tabBarController(), tabs);

    tabs->setSelectedIndex(1);
    // The new screen's view loads first. Then both screens hear what will happen before either
    // hears that it did.
    EXPECT_EQ(joined(log), joined({"list.viewDidLoad", "home.willDisappear", "list.willAppear",
                                   "home.didDisappear", "list.didAppear"}));
    EXPECT_FALSE(screens.at(0)->view()->isVisible());
    EXPECT_TRUE(screens.at(1)->view()->isVisible());
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 1);

    log.clear();
    // Choosing the tab already chosen, or an index beyond the last one, 2, must send no lifecycle
    // calls.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(7);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(Tabs, MouseAndTouchBothTapATab) {
    QTest::mouseClick(tabs->tabBar()->buttonAt(2), Qt::LeftButton);
    EXPECT_EQ(tabs->selectedViewController(), screens.at(2));

    // Static, so that the touch device is made once for the whole process even if the test is
    // repeated.
    static QPointingDevice* touchscreen = QTest::createTouchDevice();
    QAbstractButton* second = tabs->tabBar()->buttonAt(1);
    // The touch goes to the window and not to the button, so the button's centre is mapped to
    // window coordinates.
    const QPoint centre = second->mapTo(&window, second->rect().center());
    QTest::touchEvent(&window, touchscreen).press(0, centre, &window);
    QTest::touchEvent(&window, touchscreen).release(0, centre, &window);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(Tabs, TappingTheChosenTabAgainGoesBackToItsRoot) {
    tabs->setSelectedIndex(1);
    auto* navigation = screens.at(1)->navigationController();
    // Gives the second tab a screen on top of its root, so that tapping the chosen tab has
    // something to go back from.
    navigation->pushViewController(new LoggingViewController(QStringLiteral("details"), &log),
                                   false);
    QTest::mouseClick(tabs->tabBar()->buttonAt(1), Qt::LeftButton);
    // The way back may be animated, so time is moved on before the top screen is read.
    clock.advance(1.0);
    EXPECT_EQ(navigation->topViewController(), screens.at(1));
}

TEST_F(Tabs, TabsDrawTheirPicturesAndTitleColoursByState) {
    // The bar's items, as a screen dresses them: the second tab is its navigation controller's.
    const QList<TabBarItem*> items = tabs->tabBar()->items();
    ASSERT_EQ(items.size(), 3);
    // The bar takes the item of the controller that was added as a tab, here the navigation
    // controller, not that of the list screen inside it.
    EXPECT_EQ(items.at(1), tabs->viewControllers().at(1)->tabBarItem());
    for (TabBarItem* item : {items.at(0), items.at(1)})
        item->setFinishedSelectedImage(filled(QColor(0, 200, 0)), filled(QColor(0, 0, 200)));
    EXPECT_TRUE(hasColour(tabPicture(0), QColor(0, 200, 0))) << "selected picture";
    EXPECT_TRUE(hasColour(tabPicture(1), QColor(0, 0, 200))) << "normal picture";
    EXPECT_FALSE(tabPicture(2).isNull()) << "a tab without pictures draws its title only";

    const TabBar* bar = tabs->tabBar();
    const TabBarItem* item = screens.at(0)->tabBarItem();
    EXPECT_FALSE(bar->titleAttributes(item, TabBarItem::State::Normal).color.has_value())
        << "the platform's look until told otherwise";

    TabBarAppearance::shared().setTitleTextAttributes({QColor(0x68, 0x68, 0x68), QFont("Sans")},
                                                      TabBarItem::State::Normal);
    // Sets a colour but no font for the selected state. The colour must come from here, while the
    // missing font is filled in from the normal state.
    TabBarAppearance::shared().setTitleTextAttributes({QColor(Qt::white), std::nullopt},
                                                      TabBarItem::State::Selected);
    EXPECT_EQ(bar->titleAttributes(item, TabBarItem::State::Normal).color,
              QColor(0x68, 0x68, 0x68));
    const TextAttributes selected = bar->titleAttributes(item, TabBarItem::State::Selected);
    EXPECT_EQ(selected.color, QColor(Qt::white));
    ASSERT_TRUE(selected.font.has_value()) << "the selected state keeps the normal font";
    EXPECT_EQ(selected.font->family(), QStringLiteral("Sans"));

    // Yellow on the item has to win over the grey set for all bars just before.
    screens.at(0)->tabBarItem()->setTitleTextAttributes({QColor(Qt::yellow), std::nullopt},
                                                        TabBarItem::State::Normal);
    EXPECT_EQ(bar->titleAttributes(item, TabBarItem::State::Normal).color, QColor(Qt::yellow))
        << "an item's own attributes come first";
}

TEST_F(Tabs, TheAppearanceReachesBarsThatExistAndThoseMadeLater) {
    const QColor stripe(10, 120, 30);
    TabBarAppearance::shared().setBackgroundImage(filled(stripe));
    // The bar existed before the picture was set, so it must follow later changes and not just
    // read the appearance when it is made.
    EXPECT_EQ(tabs->tabBar()->grab().toImage().pixelColor(1, 1), stripe);

    TabBar later;
    // This bar stands outside any controller, so nothing else gives it a size to draw in.
    later.resize(400, TabBar::barHeight);
    EXPECT_EQ(later.grab().toImage().pixelColor(1, 1), stripe);

    later.setBackgroundImage(filled(QColor(200, 0, 0)));
    EXPECT_EQ(later.grab().toImage().pixelColor(1, 1), QColor(200, 0, 0))
        << "a bar's own picture comes first";
    // A null pixmap takes the shared picture away, and the bar falls back to its built-in dark
    // background.
    TabBarAppearance::shared().setBackgroundImage(QPixmap());
    EXPECT_EQ(tabs->tabBar()->grab().toImage().pixelColor(1, 1), QColor(0x17, 0x18, 0x1A));
}

TEST_F(Tabs, TabsSitCentredInTheBar) {
    const TabBar* bar = tabs->tabBar();
    const QRect first = bar->buttonAt(0)->geometry();
    const QRect last = bar->buttonAt(2)->geometry();
    // QRect's right() is the last column inside, hence the extra 1. In a bar 400 wide with tabs
    // from 50 to 349, both margins are 50.
    EXPECT_EQ(first.left(), bar->width() - 1 - last.right());
    EXPECT_EQ(bar->geometry().bottom(), tabs->view()->height() - 1);
}

TEST_F(Tabs, ALeavingScreensFocusStaysOffTheHiddenTabs) {
    QLineEdit* field = focusedFieldOnTheFirstScreen();
    ASSERT_TRUE(field->hasFocus());

    // The switch hides the screen that holds the focused field, and Qt then looks for another
    // widget to take the focus.
    QTest::mouseClick(tabs->tabBar()->buttonAt(2), Qt::LeftButton);

    EXPECT_EQ(tabs->selectedIndex(), 2);
    QWidget* focused = QApplication::focusWidget();
    // No focused widget at all is fine here too; only the three tab buttons are ruled out.
    for (int index = 0; index < 3; ++index)
        EXPECT_NE(focused, tabs->tabBar()->buttonAt(index)) << "tab " << index;
}

TEST_F(Tabs, FocusHandedOnByAHidingWidgetDoesNotStayOnATab) {
    QLineEdit* field = focusedFieldOnTheFirstScreen();
    ASSERT_TRUE(field->hasFocus());

    field->hide(); // Qt moves the focus along the chain, to a tab
    // Lets posted events run first, so that the check sees where the focus ends up.
    QCoreApplication::processEvents();

    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(tabs->tabBar()->buttonAt(index)->hasFocus()) << "tab " << index;

    // Sent to the window because the field is hidden. Keeping the focus off the tabs must not put
    // the bar out of reach of the keyboard.
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), nullptr) << "Tab still reaches the bar";
}
