/*
 * Drives the settings menu inside the whole tab that the fixture builds, and checks its rows, its
 * two buttons and the decoration of the container around it. The tests call showTab before
 * anything else, since split and detail are null until then. A tap goes to the cell widget, the
 * manual clock is moved on, and the outcome is read from the detail navigation stack, from
 * lastSelected() and from the look of the cells. The contacts test also exchanges the served
 * configuration between rounds and compares the addresses that were opened.
 */
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/settings/QVRSettingsMenuCell.h"

#include "core/ui/UIColorQVR.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/NavigationItem.h"
#include "screens/views/QVRBackgroundPattern.h"

#include "tests/screens/settings/SettingsTabFixture.h"
#include "tests/support/OpenedURLs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QTest>

namespace {

class SettingsMenu : public SettingsTabFixture {
protected:
    // The menu has one section, so a row number alone identifies a cell. The cell is looked up
    // anew on each call and no pointer is kept between steps.
    QVRSettingsMenuCell* cell(int row) const {
        return menu()->menuTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(row, 0));
    }
    // A selected row differs in both picture and text colour. Testing the two together makes a
    // restyle that changes only one of them fail here and in looksDeselected.
    bool looksSelected(int row) const {
        return cell(row)->backgroundPatternName() == QStringLiteral("btn_setting_menu_pressed") &&
               cell(row)->textColor() == UIColorQVR::tabBarSelectedTextColor();
    }
    bool looksDeselected(int row) const {
        return cell(row)->backgroundPatternName().isEmpty() &&
               cell(row)->textColor() == UIColorQVR::contentSliderTitleTextColor();
    }
    // The click is delivered at once, but what follows may depend on the manual clock, which
    // stands still until it is advanced. Half a second is let pass so that the checks see the
    // settled state.
    void tap(int row) {
        QTest::mouseClick(cell(row), Qt::LeftButton);
        clock.advance(0.5);
    }
};

} // namespace

TEST_F(SettingsMenu, SetUpWithTheAccountRowSelected) {
    showTab();
    QVRSettingsMenuViewController* m = menu();
    EXPECT_EQ(split->masterColumnWidth(), 200);
    EXPECT_EQ(m->view()->width(), 200);
    EXPECT_EQ(static_cast<View*>(m->view())->backgroundColor(),
              UIColorQVR::QVRSettingsBackgroundColor());
    EXPECT_TRUE(static_cast<View*>(m->view())->clipsToBounds());

    ASSERT_EQ(m->menuTableView()->numberOfRows(), 2);
    EXPECT_EQ(cell(0)->text(), LocalizedString(QStringLiteral("account")));
    EXPECT_EQ(cell(1)->text(), LocalizedString(QStringLiteral("help")));
    EXPECT_EQ(cell(0)->objectName(), QStringLiteral("SettingsCell0"));
    // Row n starts at 44 + n * 44: row 0 at 44 and row 1 at 88, each as wide as the master column.
    EXPECT_EQ(cell(0)->geometry(), QRect(0, 44, 200, 44)) << "under a header of 44 points";
    EXPECT_EQ(cell(1)->geometry(), QRect(0, 88, 200, 44));
    EXPECT_TRUE(looksSelected(0));
    EXPECT_TRUE(looksDeselected(1));
    EXPECT_EQ(cell(0)->font().pixelSize(), 17);
    // The table's own selection and lastSelected() are separate states. Row 0 is selected in the
    // table from the start, while lastSelected() stays empty until a tap, and the first tap on the
    // account row depends on that difference.
    ASSERT_TRUE(m->menuTableView()->indexPathForSelectedRow().has_value());
    EXPECT_EQ(m->menuTableView()->indexPathForSelectedRow()->row, 0);
    EXPECT_FALSE(m->lastSelected().has_value()) << "nothing tapped yet";

    EXPECT_EQ(m->btnContacts()->title(), LocalizedString(QStringLiteral("contacts")));
    EXPECT_TRUE(m->btnContacts()->font().underline());
    EXPECT_EQ(m->btnContacts()->titleColor(), QColor(Qt::white));
    EXPECT_TRUE(m->btnCancelSubscription()->isHidden()) << "nothing gives it an address";
    EXPECT_EQ(m->versionNumber()->text(), QStringLiteral("v" QVR_VERSION));

    EXPECT_EQ(QVRBackgroundPattern::imageNameOf(split->view()),
              QStringLiteral("bg_main-Landscape"));
    // The clock is not advanced after the resize, so the container has to exchange its picture
    // while it handles the resize itself.
    window.resize(768, 1024);
    EXPECT_EQ(QVRBackgroundPattern::imageNameOf(split->view()), QStringLiteral("bg_main-Portrait"));
    EXPECT_FALSE(split->isMasterHidden()) << "the account screen keeps the menu in portrait too";
    EXPECT_EQ(split->delegate(), account());
}

TEST_F(SettingsMenu, TapsSwitchTheDetailBetweenAccountAndHelp) {
    showTab();
    struct Step {
        int row;
        int stackDepth;
        bool newHelpScreen;
    };
    // The steps build on each other: each starts from the stack and the selection the one before
    // left. The second checks a repeated tap, and the last checks that help can be opened again
    // after a pop.
    const Step steps[] = {
        {1, 2, true},  // help pushes the help screen
        {1, 2, false}, // help again does nothing
        {0, 1, false}, // account pops back at once
        {1, 2, true},  // help pushes a new help screen
    };
    // A QPointer turns null when its screen is destroyed, so the comparison below never uses a
    // dead address. In step 0 it is null and any help screen counts as new; in step 1 it holds the
    // same screen; in step 3 the popped screen is either gone or still occupies its own address,
    // so a new one differs.
    QPointer<ViewController> lastHelp;
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        tap(step.row);
        ASSERT_EQ(detail->viewControllers().size(), step.stackDepth);
        EXPECT_EQ(detail->viewControllers().first(), account());
        EXPECT_TRUE(detail->topViewController()->isOnScreen());
        if (step.stackDepth == 2) {
            ViewController* help = detail->topViewController();
            EXPECT_EQ(help->objectName(), QStringLiteral("QVRSettingsHelpTableViewController"));
            EXPECT_EQ(help != lastHelp.data(), step.newHelpScreen);
            EXPECT_TRUE(help->navigationItem()->hidesBackButton()) << "the rows are the way back";
            lastHelp = help;
        }
        ASSERT_TRUE(menu()->lastSelected().has_value());
        EXPECT_EQ(menu()->lastSelected()->row, step.row);
        EXPECT_TRUE(looksSelected(step.row));
        // With two rows, 1 - row is the other one: 1 for row 0 and 0 for row 1. A third row would
        // need a different check.
        EXPECT_TRUE(looksDeselected(1 - step.row));
    }
}

TEST_F(SettingsMenu, AFirstTapOnAccountOnlyRecordsTheRow) {
    showTab();
    // The segue is performed directly instead of by a tap on row 1. The stack is then two deep
    // while lastSelected() is still empty, a state that tapping the rows alone cannot produce.
    account()->performSegue(QStringLiteral("Help"), account());
    ASSERT_EQ(detail->viewControllers().size(), 2);
    tap(0);
    EXPECT_EQ(detail->viewControllers().size(), 2) << "nothing selected before: nothing popped";
    ASSERT_TRUE(menu()->lastSelected().has_value());
    EXPECT_EQ(menu()->lastSelected()->row, 0);
    EXPECT_TRUE(looksSelected(0));
}

TEST_F(SettingsMenu, TheRowsAnswerTheKeyboard) {
    showTab();
    // Return is sent to the cell itself, and the stack depth of 2 shows that it took the same way
    // as a click on the help row.
    cell(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell(1), Qt::Key_Return);
    clock.advance(0.5);
    EXPECT_EQ(detail->viewControllers().size(), 2);
    EXPECT_EQ(cell(1)->accessibleName(), LocalizedString(QStringLiteral("help")));
}

TEST_F(SettingsMenu, ContactsOpenOnlyAWebOrMailAddressTheGateHasLoaded) {
    // The failing answer has to be in place before showTab, because showing the tab already
    // requests the configuration.
    server.on(QStringLiteral("/urls.json"), FixtureServer::Response::text("busy", 503));
    showTab();
    OpenedURLs opened;
    ASSERT_TRUE(
        waitFor([&] { return server.requestsTo(QStringLiteral("/urls.json")).size() > 0; }));
    // The request having arrived does not mean that its answer was handled. The extra turn of the
    // event loop gives the 503 time to come back before the link is checked.
    spinEventLoop(50);
    EXPECT_TRUE(menu()->contactLink().isNull()) << "the gate failed";
    QTest::mouseClick(menu()->btnContacts(), Qt::LeftButton);
    EXPECT_TRUE(opened.urls().isEmpty());

    const struct {
        const char* configured;
        bool opens;
    } cases[] = {
        {"https://example.com/contact", true},
        {"mailto:help@example.com", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        // Without the reset isConfigLoaded() would still be true from the round before, and the
        // wait below would end before the new address had arrived.
        QVRSettingsManager::resetForTesting();
        serveConfiguration(server.baseURL() + QStringLiteral("/"),
                           QString::fromLatin1(c.configured));
        showTabAgain();
        ASSERT_TRUE(
            waitFor([&] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
        // The link is kept as configured, even for a scheme that is refused. The choice is made at
        // the click: the javascript address is in contactLink() and still opens nothing.
        EXPECT_EQ(menu()->contactLink(), QString::fromLatin1(c.configured));
        opened.clear();
        QTest::mouseClick(menu()->btnContacts(), Qt::LeftButton);
        EXPECT_EQ(opened.urls(),
                  c.opens ? QList<QUrl>{QUrl(QString::fromLatin1(c.configured))} : QList<QUrl>{});
    }

    // Unlike the contacts address, this one is not in the served document. The test sets it by
    // hand, and the same call that did nothing before then opens it.
    opened.clear();
    menu()->cancelSubscription();
    EXPECT_TRUE(opened.urls().isEmpty()) << "no address, nothing opens";
    menu()->setCancelSubscriptionLink(QStringLiteral("https://example.com/cancel"));
    menu()->cancelSubscription();
    EXPECT_EQ(opened.urls(), QList<QUrl>{QUrl(QStringLiteral("https://example.com/cancel"))});
}

TEST_F(SettingsMenu, TheContainersGradientAndStripInBothOrientations) {
    showTab();
    for (const QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        clock.advance(0.1);
        QCoreApplication::processEvents();
        const QRect container = split->view()->rect();
        ASSERT_FALSE(container.isEmpty());
        ImageView* gradient = split->gradientImageView();
        // The gradient keeps its height of 76 and sticks to the bottom edge: in a container 768
        // high it starts at 692. The strip starts at x = 200, where the master column ends, and
        // takes the full height.
        EXPECT_EQ(gradient->geometry(), QRect(0, container.height() - 76, container.width(), 76));
        EXPECT_EQ(gradient->imageName(), QStringLiteral("decal_main_bottom"));
        View* strip = split->settingsTabBarShadow();
        EXPECT_EQ(strip->geometry(), QRect(200, 0, 4, container.height()));
        EXPECT_EQ(strip->backgroundColor(), QColor(0x0f, 0x10, 0x11));
        for (QWidget* decoration :
             {static_cast<QWidget*>(gradient), static_cast<QWidget*>(strip)}) {
            // Both decorations lie over the container's content, so they must let mouse events
            // through to the views below.
            EXPECT_TRUE(decoration->testAttribute(Qt::WA_TransparentForMouseEvents));
            EXPECT_TRUE(decoration->isVisible());
        }
    }
    // Counted after both resizes, so a layout pass that added another gradient instead of moving
    // the existing one would be noticed.
    EXPECT_EQ(split->view()->findChildren<ImageView*>(QStringLiteral("gradientImageView")).size(),
              1);
}
