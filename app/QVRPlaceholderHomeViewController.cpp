/*
 * Chooses at load which screen covers the home scene: the splash when a terms value is stored in
 * the user defaults, otherwise the terms screen. prepareForSegue then gives the destination the
 * callback that leads on, so terms are followed by the splash, and the splash by its own
 * dismissal.
 */
#include "app/QVRPlaceholderHomeViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/StoryboardSegue.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"

#include <QPointer>

void QVRPlaceholderHomeViewController::viewDidLoad() {
    QVRPlaceholderViewController::viewDidLoad();
    // Only whether the terms were ever accepted counts, not the value stored.
    const bool accepted = UserDefaults::standardUserDefaults()
                              .objectForKey(QVRTermsConditionsViewController::acceptedTermsKey)
                              .isValid();
    performSegue(accepted ? QStringLiteral("ShowSplash") : QStringLiteral("ShowTermsConditions"),
                 this);
}

void QVRPlaceholderHomeViewController::prepareForSegue(StoryboardSegue& segue,
                                                       const SegueSender& sender) {
    QVRPlaceholderViewController::prepareForSegue(segue, sender);
    // The callbacks can run after this controller is gone, so they hold guarded pointers, which
    // turn null on deletion.
    const QPointer<QVRPlaceholderHomeViewController> home = this;
    if (auto* terms =
            qobject_cast<QVRTermsConditionsViewController*>(segue.destinationViewController())) {
        terms->showTermsConditionsScreen([home] {
            if (home)
                home->performSegue(QStringLiteral("ShowSplash"), home.data());
        });
        return;
    }
    auto* splash = qobject_cast<QVRSplashScreenViewController*>(segue.destinationViewController());
    if (!splash)
        return;
    const QPointer<QVRSplashScreenViewController> shown = splash;
    // Dismisses only while this splash is still the presented screen, so a late call cannot close
    // another one.
    splash->setLoadingFinishedBlock([home, shown] {
        if (home && shown && home->presentedViewController() == shown)
            home->dismissViewController(true);
    });
}
