#include "app/QVRPlaceholderHomeViewController.h"

#include "platform/ui/StoryboardSegue.h"
#include "screens/splash/QVRSplashScreenViewController.h"

#include <QPointer>

void QVRPlaceholderHomeViewController::viewDidLoad() {
    QVRPlaceholderViewController::viewDidLoad();
    performSegue(QStringLiteral("ShowSplash"), this);
}

void QVRPlaceholderHomeViewController::prepareForSegue(StoryboardSegue& segue,
                                                       const SegueSender& sender) {
    QVRPlaceholderViewController::prepareForSegue(segue, sender);
    auto* splash = qobject_cast<QVRSplashScreenViewController*>(segue.destinationViewController());
    if (!splash)
        return;
    const QPointer<QVRPlaceholderHomeViewController> home = this;
    const QPointer<QVRSplashScreenViewController> shown = splash;
    splash->setLoadingFinishedBlock([home, shown] {
        if (home && shown && home->presentedViewController() == shown)
            home->dismissViewController(true);
    });
}
