/*
 * Registers a factory for each scene and a transition for each segue, then names the tab bar as
 * the initial scene. Container scenes fetch their children from the storyboard by name, so
 * building the root also builds the screens in its tabs, down to both sides of the settings split.
 * The names are plain strings, so a scene's name has to be changed together with the segues and
 * lookups that use it.
 */
#include "app/QVRStoryboard.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "playback/QVRPlayerViewController.h"
#include "screens/details/QVRDetailsViewController.h"
#include "screens/help/QVRSettingsHelpTableViewController.h"
#include "screens/home/QVRHomeViewController.h"
#include "screens/listing/QVRProgramListingViewController.h"
#include "screens/live/QVRLiveViewController.h"
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/settings/QVRSettingsSplitViewController.h"
#include "screens/settings/QVRSettingsViewController.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "screens/views/QVRNoAnimationSegue.h"

const QString QVRStoryboard::rootScene = QStringLiteral("QVRTabBarController");

QVRStoryboard::QVRStoryboard(QObject* parent)
    : Storyboard(parent) {
    registerScenes();
    registerSegues();
    setInitialScene(rootScene);
}

// Each factory call returns a new controller without a parent, so two calls give two independent
// screens.
void QVRStoryboard::registerScenes() {
    registerScene(QStringLiteral("QVRPlayerViewController"),
                  [](Storyboard&) { return new QVRPlayerViewController; });
    registerScene(QStringLiteral("QVRHomeViewController"),
                  [](Storyboard&) { return new QVRHomeViewController; });
    registerScene(QStringLiteral("QVRDetailsViewController"),
                  [](Storyboard&) { return new QVRDetailsViewController; });

    registerScene(QStringLiteral("QVRProgramListingViewController"),
                  [](Storyboard&) { return new QVRProgramListingViewController; });

    registerScene(QStringLiteral("QVRSettingsHelpTableViewController"),
                  [](Storyboard&) { return new QVRSettingsHelpTableViewController; });

    registerScene(QStringLiteral("QVRLiveViewController"),
                  [](Storyboard&) { return new QVRLiveViewController; });

    registerScene(QStringLiteral("QVRSplashScreenViewController"), [](Storyboard&) {
        auto* splash = new QVRSplashScreenViewController;
        // It fades out when the home screen dismisses it.
        splash->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
        return splash;
    });

    registerScene(QStringLiteral("QVRTermsConditionsViewController"),
                  [](Storyboard&) { return new QVRTermsConditionsViewController; });
    registerScene(QStringLiteral("QVRSettingsMenuViewController"),
                  [](Storyboard&) { return new QVRSettingsMenuViewController; });
    registerScene(QStringLiteral("QVRSettingsViewController"),
                  [](Storyboard&) { return new QVRSettingsViewController; });

    // The board passed in supplies the children, so the menu and the settings screen are made by
    // their own factories, with whatever setup those contain. Only the detail side is wrapped in a
    // navigation controller.
    registerScene(QStringLiteral("QVRSettingsSplitViewController"), [](Storyboard& board) {
        auto* split = new QVRSettingsSplitViewController;
        auto* detail = new NavigationController(
            board.instantiateViewController(QStringLiteral("QVRSettingsViewController")));
        // The menu comes first and the detail second; the column width set below is the menu's own
        // constant.
        split->setViewControllers(
            {board.instantiateViewController(QStringLiteral("QVRSettingsMenuViewController")),
             detail});
        split->setMasterColumnWidth(QVRSettingsMenuViewController::masterColumnWidth);
        return split;
    });

    // The order of the list is the order of the tabs: home, program listing, live, settings.
    registerScene(rootScene, [](Storyboard& board) {
        auto* tabBar = new TabBarController;
        QList<ViewController*> controllers;
        // Each of these roots gets its own navigation controller, so a push such as ShowDetails in
        // one tab leaves the stacks of the others as they were.
        for (const char* root : {"QVRHomeViewController", "QVRProgramListingViewController",
                                 "QVRLiveViewController"}) {
            controllers.append(new NavigationController(
                board.instantiateViewController(QString::fromLatin1(root))));
        }
        // Added without a wrapper, because the split already has a navigation controller on its
        // detail side.
        controllers.append(
            board.instantiateViewController(QStringLiteral("QVRSettingsSplitViewController")));
        // Takes the whole list, so it runs after the last tab has been appended and before the tab
        // bar receives the controllers.
        QVRHomeViewController::dressTabBarItems(controllers);
        tabBar->setViewControllers(controllers);
        return tabBar;
    });
}

void QVRStoryboard::registerSegues() {
    using Kind = StoryboardSegue::Kind;
    // The first screens after the start are there from the first frame.
    registerSegue(QStringLiteral("ShowSplash"), QStringLiteral("QVRSplashScreenViewController"),
                  Kind::ModalWithoutAnimation);
    registerSegue(QStringLiteral("ShowTermsConditions"),
                  QStringLiteral("QVRTermsConditionsViewController"), Kind::ModalWithoutAnimation);
    // A push goes onto the stack of the navigation controller around the performing screen. This
    // segue and the next lead to the same scene in the same way, so a change to how details open
    // has to be made in both.
    registerSegue(QStringLiteral("ShowDetails"), QStringLiteral("QVRDetailsViewController"),
                  Kind::Push);
    registerSegue(QStringLiteral("ShowDetailsFromSeriesListing"),
                  QStringLiteral("QVRDetailsViewController"), Kind::Push);
    // The player is presented over the current screen and does not join a tab's stack.
    registerSegue(QStringLiteral("VideoPlayer"), QStringLiteral("QVRPlayerViewController"),
                  Kind::Modal);
    // The menu switches the settings' detail like a tab: no slide.
    registerSegue(QStringLiteral("Help"), QStringLiteral("QVRSettingsHelpTableViewController"),
                  QVRNoAnimationSegue::factory());
}
