/*
 * Walks one running shell through its main screens while the demo service fails, then checks that
 * each screen recovers. The whole walk is repeated for each kind of breakage; it is one case made
 * of ordered steps, since a later step uses the screens and data an earlier one left.
 * breakService() and mendService() switch the service's state, and the waiting helpers drive a
 * manual clock at two speeds: fast to let request deadlines pass, slower to let good answers
 * arrive. Failures are read from the screen's status view, or from an alert in the case of login.
 */
#include "app/QVRStoryboard.h"
#include "core/account/QVRLoginManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "screens/details/QVRDetailsViewController.h"
#include "screens/help/QVRSettingsHelpTableViewController.h"
#include "screens/home/QVRHomeViewController.h"
#include "screens/listing/QVRProgramListingViewController.h"
#include "screens/live/QVRLiveView.h"
#include "screens/live/QVRLiveViewController.h"
#include "screens/login/QVRLoginView.h"
#include "screens/settings/QVRSettingsMenuCell.h"
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "screens/views/QVRButton.h"
#include "tools/demo-service/DemoService.h"

#include "tests/app/ShellState.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Fault = FaultInjector::Fault;

// How the service goes wrong while a screen loads.
struct Breakage {
    // Becomes the end of the test's name and the start of its screenshots' names, so it must be
    // unique and hold just letters, digits or underscores.
    const char* name;
    QList<Fault> faults; // every answer fails with one of these; none: the service stops
    const char* message; // the status view's message key, "" for none

    // An empty fault list is the sign for stopping the service; there is no separate flag to keep
    // in step.
    bool stops() const { return faults.isEmpty(); }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Breakage. It prints the name in place of the object's bytes.
void PrintTo(const Breakage& breakage, std::ostream* out) {
    *out << breakage.name;
}

// Just the stopped service has a message of its own, because there the host cannot be reached at
// all. The other kinds leave the status view's text line empty.
const Breakage breakages[] = {
    {"ServerError", {Fault::ServerError}, ""},
    {"CutConnection", {Fault::CutConnection}, ""},
    {"Delay", {Fault::Delay}, ""},
    {"MalformedBody", {Fault::MalformedBody}, ""},
    {"AnyFault", FaultInjector::allFaults, ""},
    {"Restart", {}, "cannot_reach_host"},
};

// The application's shell against the demo service in this process. Each screen of the road is
// shown while the service fails, shows its failure its own way, and comes back by its own means
// once the service is sound again.
class FaultRoad : public ::testing::TestWithParam<Breakage> {
protected:
    // The service starts sound, so that its port becomes known, and is broken before the shell is
    // created. The first screens therefore meet the failure on their very first requests.
    void SetUp() override {
        options.usersFile = QStringLiteral(QVR_SOURCE_DIR "/config/demo-users.json");
        // A service that stops needs no fault kinds, so the default ones are left as they are.
        if (!GetParam().stops())
            options.faultKinds = GetParam().faults;
        startService();
        // Keeps the port of the first start. A service restarted by mendService() then listens at
        // the address the application was already given.
        options.port = service->port();
        TestSettings::useServiceHost(service->baseURL());
        ShellState::reset();
        // A start after the first: the splash comes first.
        UserDefaults::standardUserDefaults().setObject(
            true, QVRTermsConditionsViewController::acceptedTermsKey);

        // The service is broken before the application starts.
        breakService();
        window.setRootViewController(storyboard.instantiateInitialViewController());
        tabs = qobject_cast<TabBarController*>(window.rootViewController());
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        AlertView::setHostWindow(&window);
    }

    // The service is mended first so that open requests can end, then the shell is removed and its
    // deferred deletes are sent. The shared managers are reset after the screens that use them
    // have gone.
    void TearDown() override {
        // Nothing the screens started is left running against the next case's clock.
        mendService();
        AlertView::setHostWindow(nullptr);
        window.setRootViewController(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRTermsConditionsViewController::acceptedTermsKey);
        ShellState::reset();
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    // Replaces any earlier service. It is built from the default settings and the kept options,
    // including the port once that is known.
    void startService() {
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
    }

    // Every answer fails (under the given paths only, when some are given), or the service
    // stops.
    void breakService(const QStringList& paths = {}) {
        // Stopping cannot be limited to some paths, so the paths are ignored in this case.
        if (GetParam().stops()) {
            service.reset();
            return;
        }
        // The list is set on each call, so a call without paths also lifts a limit set by an
        // earlier one.
        service->faults().setPaths(paths);
        service->faults().setRate(1);
    }

    // Sound again; requests still waiting on a held answer give up first.
    void mendService() {
        // After a stop a new service is created; otherwise the running one just has its fault rate
        // set to zero.
        if (!service)
            startService();
        service->faults().setRate(0);
        // Waits until no request is open, so a late failure from the broken time cannot reach a
        // screen that is expected to recover.
        EXPECT_TRUE(soon(
            [] { return NetworkActivityIndicatorManager::sharedManager().activityCount() == 0; }));
    }

    // Until the condition holds, the clock running fast enough for a client's deadline (five
    // minutes) to pass within seconds, yet slow enough for sound answers from this machine to
    // come well within it.
    template <typename Condition> bool soon(Condition condition) {
        // One second of clock for at least 10 ms of real time: a deadline of 300 seconds takes
        // about 300 steps, some three real seconds, well within the limit of 30.
        return runClock(condition, 1.0, 30000);
    }
    // Until the condition holds, the clock a little faster than real time (animations end,
    // answers come well within their deadline).
    template <typename Condition> bool recovers(Condition condition) {
        // At most a tenth of a second for each 10 ms, so the full 20 real seconds move the clock
        // by no more than 200 seconds. A request begun during this wait cannot reach its deadline
        // of 300.
        return runClock(condition, 0.1, 20000);
    }
    // The clock's pace is tied to real time elapsed and not to how often waitFor asks, so a fast
    // polling loop cannot race it ahead. The condition is tested after any advance and sees its
    // effects.
    template <typename Condition> bool runClock(Condition condition, double step, int ms) {
        QElapsedTimer since;
        since.start();
        return waitFor(
            [&] {
                if (since.elapsed() >= 10) {
                    clock.advance(step);
                    since.restart();
                }
                return condition();
            },
            ms);
    }

    // On screen with nothing over it (no busy overlay left), its status view shown or hidden.
    static bool settled(const QVRBaseViewController* screen, bool failed) {
        // With failed true the status view must not be hidden; with failed false it must be. A
        // null screen, or one without a status view, counts as neither failed nor shown, so the
        // waits can ask before a screen exists.
        return screen && screen->isOnScreen() && screen->statusView() &&
               screen->statusView()->isHidden() != failed && !screen->presentedViewController();
    }
    static bool failed(const QVRBaseViewController* screen) { return settled(screen, true); }
    // What a screen shows, for a failure's message.
    static std::string describe(const QVRBaseViewController* screen) {
        // The waits can time out before the screen exists, so null has to be handled here too.
        if (!screen)
            return "no screen";
        const ViewController* over = screen->presentedViewController();
        return QStringLiteral("on screen %1, status %2, presenting %3, requests %4")
            .arg(screen->isOnScreen())
            .arg(screen->statusView() && !screen->statusView()->isHidden() ? "shown" : "hidden")
            .arg(over ? over->objectName() : QStringLiteral("nothing"))
            .arg(NetworkActivityIndicatorManager::sharedManager().activityCount())
            .toStdString();
    }
    static bool shown(const QVRBaseViewController* screen) { return settled(screen, false); }
    // The failure as the screen shows it, once whatever it started has ended.
    void expectFailure(QVRBaseViewController* screen, const QString& step) {
        // The condition never holds, so this simply runs for 300 ms, up to about three seconds of
        // clock. A screen that shows its failure only briefly is caught by the check that follows.
        runClock([] { return false; }, 0.1, 300);
        // A fatal failure leaves just this helper; walkTheRoad() notices it once the step has
        // returned.
        ASSERT_TRUE(failed(screen)) << qPrintable(step);
        EXPECT_EQ(screen->statusView()->titleLabel()->text(),
                  LocalizedString(QStringLiteral("content_loading_failed")));
        const QString key = QString::fromLatin1(GetParam().message);
        // An empty key stands for no text and is not looked up as a translation.
        EXPECT_EQ(screen->statusView()->textLabel()->text(),
                  key.isEmpty() ? QString() : LocalizedString(key));
        shoot(step);
    }

    // The breakage's name keeps the runs apart, as in "faults/ServerError-1-home-at-start".
    void shoot(const QString& step) {
        EXPECT_FALSE(Screenshot::save(window, QStringLiteral("faults/%1-%2")
                                                  .arg(QString::fromLatin1(GetParam().name), step))
                         .isEmpty());
    }

    // Gives null when the top screen is of another type, so it also serves as a test of whether a
    // pushed screen has arrived.
    template <typename Screen> Screen* topOf(int tab) const {
        auto* navigation = qobject_cast<NavigationController*>(tabs->viewControllers().at(tab));
        return navigation ? qobject_cast<Screen*>(navigation->topViewController()) : nullptr;
    }
    NavigationController* navigationOf(int tab) const {
        return qobject_cast<NavigationController*>(tabs->viewControllers().at(tab));
    }
    // Takes the first screen on the stack, so home is still found while a details screen lies on
    // top of it.
    QVRHomeViewController* home() const {
        return qobject_cast<QVRHomeViewController*>(navigationOf(0)->viewControllers().first());
    }
    SplitViewController* settings() const {
        return qobject_cast<SplitViewController*>(tabs->viewControllers().at(3));
    }
    NavigationController* settingsDetail() const {
        return qobject_cast<NavigationController*>(settings()->detailViewController());
    }
    // Away to another tab and back, as a person brings a screen back.
    void reselect(int tab) {
        // Leaves through another tab first: reselect(2) selects 0 and then 2, reselect(0) selects
        // 1 and then 0. The screen thus goes off view and returns, which is what makes it load
        // again.
        tabs->setSelectedIndex(tab == 0 ? 1 : 0);
        tabs->setSelectedIndex(tab);
    }

    void tap(QWidget* widget) {
        // A missing or hidden widget ends the tap with a fatal failure and sends no input.
        ASSERT_TRUE(widget && widget->isVisible());
        PointerInput::tap(widget, widget->rect().center());
    }
    void press(Qt::Key key) { QTest::keyClick(window.focusWidget(), key); }
    void type(const QString& text) { QTest::keyClicks(window.focusWidget(), text); }
    QString alertText(const char* name) const {
        // Hidden labels do not count, so an empty text is read as no alert on view.
        for (QLabel* label : window.findChildren<QLabel*>(QString::fromLatin1(name))) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }

    // The steps in the order a person goes; each starts where the one before left the shell.
    void walkTheRoad() {
        // Pointers to the member functions keep the order in one list. The order is part of the
        // test: details needs the series that home has loaded, for instance.
        for (void (FaultRoad::*step)() :
             {&FaultRoad::homeFailsAtStartAndOnRefresh, &FaultRoad::detailsFailAndOpenAgain,
              &FaultRoad::listingFailsAndLoadsOnItsReturn,
              &FaultRoad::liveFailsAndUpdatesOnItsReturn,
              &FaultRoad::loginFailsWithAnAlertAndSucceedsLater,
              &FaultRoad::helpFailsAndOpensAgain}) {
            (this->*step)();
            // An ASSERT inside a step returns from that step alone. Stopping here keeps later
            // steps from working on a shell in an unknown state.
            if (HasFatalFailure())
                return;
        }
    }
    void homeFailsAtStartAndOnRefresh();
    void detailsFailAndOpenAgain();
    void listingFailsAndLoadsOnItsReturn();
    void liveFailsAndUpdatesOnItsReturn();
    void loginFailsWithAnAlertAndSucceedsLater();
    void helpFailsAndOpensAgain();

    // The window and its screens are destroyed before the storyboard and the service, and the
    // clock goes last, since members are destroyed in reverse order.
    ManualTimeSource clock;
    DemoService::Options options;
    std::unique_ptr<DemoService> service;
    QVRStoryboard storyboard;
    Window window;
    TabBarController* tabs = nullptr;
};

// Leaves home loaded with the service sound, which the details step relies on for a series to tap.
void FaultRoad::homeFailsAtStartAndOnRefresh() {
    // The splash hands over whatever its configuration request gave; the home screen's gate
    // tries once more and its batch ends in the status view, the splash gone.
    ASSERT_TRUE(soon([&] { return failed(home()); }));
    expectFailure(home(), QStringLiteral("1-home-at-start"));
    EXPECT_TRUE(home()->carousel()->isHidden());
    EXPECT_FALSE(home()->refreshButton()->isHidden()) << "the way out stays";

    // Recovery, failure and recovery again: the middle round shows that a screen which already has
    // content still reports a failed refresh, and the last that it can return from that too.
    const struct {
        bool broken;
        const char* step;
    } refreshes[] = {{false, "2-home-refreshed"},
                     {true, "3-home-refresh-failed"},
                     {false, "4-home-refreshed-again"}};
    for (const auto& refresh : refreshes) {
        SCOPED_TRACE(refresh.step);
        if (refresh.broken)
            breakService();
        else
            mendService();
        tap(home()->refreshButton());
        if (refresh.broken) {
            ASSERT_TRUE(soon([&] { return failed(home()); }));
            expectFailure(home(), QString::fromLatin1(refresh.step));
            continue;
        }
        // A hidden status view alone does not prove that anything loaded, so the series are
        // required as well.
        ASSERT_TRUE(recovers([&] { return shown(home()) && !home()->seriesArray().isEmpty(); }))
            << describe(home());
        EXPECT_FALSE(home()->carousel()->isHidden());
        EXPECT_TRUE(home()->episodesArray().has_value());
    }
}

void FaultRoad::detailsFailAndOpenAgain() {
    // Taps the series in the middle of the carousel and waits for a details screen on top of the
    // stack. Home must be on view and loaded.
    const auto openCurrentSeries = [&] {
        CarouselView* carousel = home()->carousel();
        tap(carousel->currentItemView());
        return recovers([&] { return topOf<QVRDetailsViewController>(0) != nullptr; });
    };
    // Broken after home has loaded, so the series can still be opened and the failure belongs to
    // the details requests.
    breakService();
    ASSERT_TRUE(openCurrentSeries());
    // A guarded pointer, because going back can delete this screen. It then turns null, which
    // settled() accepts, instead of dangling.
    QPointer<QVRDetailsViewController> details = topOf<QVRDetailsViewController>(0);
    ASSERT_TRUE(soon([&] { return failed(details); }));
    expectFailure(details, QStringLiteral("5-details-failed"));
    EXPECT_FALSE(details->seasonButton()->isEnabled());

    // The screen has no refresh: back, and the same series once more.
    mendService();
    tap(navigationOf(0)->navigationBar()->backButton());
    ASSERT_TRUE(recovers([&] { return home()->isOnScreen(); }));
    ASSERT_TRUE(openCurrentSeries());
    // The second opening pushes a new screen, so the pointer is taken again.
    details = topOf<QVRDetailsViewController>(0);
    ASSERT_TRUE(recovers([&] { return shown(details) && details->episodes().has_value(); }));
    EXPECT_FALSE(details->seasons().isEmpty());
    EXPECT_TRUE(details->seasonButton()->isEnabled());
    // Returns to home, where the later steps expect the first tab to be.
    tap(navigationOf(0)->navigationBar()->backButton());
    ASSERT_TRUE(recovers([&] { return home()->isOnScreen(); }));
}

// Fails on the first load and again on a pull to refresh. Both times the screen recovers by being
// left and selected again.
void FaultRoad::listingFailsAndLoadsOnItsReturn() {
    breakService();
    tabs->setSelectedIndex(1);
    auto* listing = topOf<QVRProgramListingViewController>(1);
    ASSERT_TRUE(soon([&] { return failed(listing); }));
    expectFailure(listing, QStringLiteral("6-a-z-failed"));
    // The navigation bar goes with the list: hidden while the failure shows, back once there are
    // sections.
    EXPECT_TRUE(navigationOf(1)->isNavigationBarHidden());

    mendService();
    reselect(1);
    ASSERT_TRUE(recovers([&] { return shown(listing) && !listing->sections().isEmpty(); }));
    EXPECT_FALSE(navigationOf(1)->isNavigationBarHidden());

    // Pulled down while the service fails: the spinner ends, the status view tells why.
    breakService();
    TableView* table = listing->programsListingTableView();
    QWidget* viewport = table->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, {160, 40});
    // Twelve moves of 30 pixels, from 70 to 400, drag the list 360 pixels down from the press at
    // 40. The event loop runs between them so that the table follows the pull.
    for (int y = 70; y <= 400; y += 30) {
        QTest::mouseMove(viewport, {160, y});
        spinEventLoop(16);
    }
    // The pointer rests at the bottom for a moment before it is released.
    spinEventLoop(150);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, {160, 400});
    // Both ends are awaited, since the status view and the spinner need not change in the same
    // turn of the event loop.
    ASSERT_TRUE(soon([&] { return failed(listing) && !table->refreshControl()->isRefreshing(); }));
    expectFailure(listing, QStringLiteral("7-a-z-refresh-failed"));

    mendService();
    reselect(1);
    ASSERT_TRUE(recovers([&] { return shown(listing) && !listing->sections().isEmpty(); }));
}

// Checks two depths of failure: guides missing under channels that loaded, then no channels at
// all.
void FaultRoad::liveFailsAndUpdatesOnItsReturn() {
    // Reads just the cells in view, and passes over those that are not channel cells.
    const auto cellTitles = [&](QVRLiveViewController* live) {
        QStringList titles;
        for (CollectionViewCell* cell : live->collectionView()->visibleCells()) {
            if (auto* channel = qobject_cast<QVRLiveView*>(cell))
                titles.append(channel->titleLabel()->text());
        }
        return titles;
    };
    const QString unavailable = LocalizedString(QStringLiteral("unavailable"));
    const QString loading = LocalizedString(QStringLiteral("loading"));

    QVRLiveViewController* live = nullptr;
    // A stopped service cannot answer for the channels and fail for the guides, so this part is
    // left out for it.
    if (!GetParam().stops()) {
        // Channels come, their guides fail: every cell unavailable, updates stopped.
        breakService({QStringLiteral("/epg/")});
        tabs->setSelectedIndex(2);
        live = topOf<QVRLiveViewController>(2);
        ASSERT_TRUE(soon([&] {
            const QStringList titles = cellTitles(live);
            // Demands that the list is not empty, because with no cells the two counts would be
            // equal at zero and the wait would end too soon.
            return shown(live) && !titles.isEmpty() && titles.count(unavailable) == titles.size();
        })) << cellTitles(live).join(u',').toStdString();
        EXPECT_FALSE(live->isUpdating());
        shoot(QStringLiteral("8-live-unavailable"));
        // Leaves the tab, so that selecting it below brings the screen back and makes it load
        // under the full failure.
        tabs->setSelectedIndex(0);
    }

    breakService();
    tabs->setSelectedIndex(2);
    live = topOf<QVRLiveViewController>(2);
    ASSERT_TRUE(soon([&] { return failed(live); }));
    expectFailure(live, QStringLiteral("9-live-failed"));
    EXPECT_FALSE(live->isUpdating());

    mendService();
    reselect(2);
    // Titles pass from loading to a programme or to unavailable. Recovery means that at least one
    // cell is in view and none has either placeholder text.
    ASSERT_TRUE(recovers([&] {
        const QStringList titles = cellTitles(live);
        return shown(live) && !titles.isEmpty() && !titles.contains(unavailable) &&
               !titles.contains(loading);
    })) << cellTitles(live).join(u',').toStdString();
    EXPECT_TRUE(live->isUpdating());
    shoot(QStringLiteral("10-live-updated"));
}

// A failed login shows in an alert over the form instead of a status view, so expectFailure() is
// not used here.
void FaultRoad::loginFailsWithAnAlertAndSucceedsLater() {
    tabs->setSelectedIndex(3);
    auto* account = qobject_cast<QVRBaseViewController*>(settingsDetail()->topViewController());
    ASSERT_NE(account, nullptr);
    breakService();
    auto* logIn = account->view()->findChild<QAbstractButton*>(QStringLiteral("logInOutButton"));
    tap(logIn);
    auto* form = qobject_cast<QVRLoginView*>(account->presentedViewController());
    ASSERT_NE(form, nullptr);
    // The form may take the focus only after its transition, and keys typed earlier would go
    // elsewhere.
    ASSERT_TRUE(recovers([&] { return window.focusWidget() == form->usernameText(); }));
    type(QStringLiteral("anna.monthly@example.com"));
    press(Qt::Key_Tab);
    type(QStringLiteral("demo-monthly-1"));
    press(Qt::Key_Return);
    ASSERT_TRUE(soon([&] { return !alertText("alertTitle").isEmpty(); }));
    // The wording may differ between breakages, so the check just rules out the success message.
    EXPECT_NE(alertText("alertMessage"), LocalizedString(QStringLiteral("login_successful")));
    shoot(QStringLiteral("11-login-failed"));
    press(Qt::Key_Return);
    EXPECT_TRUE(alertText("alertTitle").isEmpty());
    ASSERT_EQ(account->presentedViewController(), form) << "the form stays for another try";

    mendService();
    // The user name from the first try is still in its field, so just the password is typed again.
    form->passwordText()->setFocus(Qt::MouseFocusReason);
    type(QStringLiteral("demo-monthly-1"));
    press(Qt::Key_Return);
    // Waits for the exact success text; an alert about another failure would not end the wait.
    ASSERT_TRUE(recovers([&] {
        return alertText("alertMessage") == LocalizedString(QStringLiteral("login_successful"));
    }));
    press(Qt::Key_Return);
    EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    // The account screen has to be free of form and alert before the next step taps the menu
    // beside it.
    EXPECT_TRUE(recovers([&] {
        return account->isOnScreen() && !account->presentedViewController() &&
               alertText("alertTitle").isEmpty();
    }));
}

void FaultRoad::helpFailsAndOpensAgain() {
    auto* menu = qobject_cast<QVRSettingsMenuViewController*>(settings()->masterViewController());
    ASSERT_NE(menu, nullptr);
    // Taps a menu row, 0 for the account and 1 for help, and gives the new detail screen time to
    // come on view. A wait that runs out is not reported here; the checks after each call find it.
    const auto row = [&](int index) {
        tap(menu->menuTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(index, 0)));
        recovers([&] { return settingsDetail()->topViewController()->isOnScreen(); });
    };
    // Looked up at each use, since choosing a row replaces the detail screen; null means that
    // another screen is on top.
    const auto help = [&] {
        return qobject_cast<QVRSettingsHelpTableViewController*>(
            settingsDetail()->topViewController());
    };
    breakService();
    row(1);
    ASSERT_NE(help(), nullptr);
    ASSERT_TRUE(soon([&] { return failed(help()); }));
    expectFailure(help(), QStringLiteral("12-help-failed"));

    // Back to the account row and help once more: a new screen loads.
    mendService();
    // Going through the account row makes the second tap on help open a new screen, which then
    // loads from the mended service.
    row(0);
    row(1);
    ASSERT_NE(help(), nullptr);
    // One section is not taken as loaded content; the help table must have more than one.
    ASSERT_TRUE(
        recovers([&] { return shown(help()) && help()->tableView()->numberOfSections() > 1; }));
}

} // namespace

// The steps share a single case because each continues in the shell that the previous one left.
TEST_P(FaultRoad, EveryScreenShowsItsFailureAndRecoversOnceTheServiceIsSound) {
    walkTheRoad();
}

INSTANTIATE_TEST_SUITE_P(Service, FaultRoad, ::testing::ValuesIn(breakages),
                         [](const ::testing::TestParamInfo<Breakage>& info) {
                             // Ends each test's name with the breakage, such as ServerError,
                             // instead of an index, so one kind can be picked with a filter.
                             return std::string(info.param.name);
                         });
