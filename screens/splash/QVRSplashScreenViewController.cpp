/*
 * Shows a full-screen picture while the configuration is fetched, then hands control on. Loading
 * the view starts the work: viewDidLoad picks the picture for the current orientation and calls
 * loadData, whose two callbacks both end in loadingFinished. The picture is chosen again on
 * appearing and on each rotation, and does not depend on the state of the fetch.
 */
#include "screens/splash/QVRSplashScreenViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/ui/UIColorQVR.h"
#include "platform/ui/Device.h"

#include <QVBoxLayout>
#include <QVersionNumber>

QVRSplashScreenViewController::QVRSplashScreenViewController(QObject* parent)
    : ViewController(parent) {}

// The result is a family plus an orientation suffix: "6.1.3" in landscape gives
// "Splash_6_landscape", while "10.0" in portrait gives "Splash_7_portrait". Comparing as version
// numbers matters for the second, because as text "10.0" would sort before "7.0".
QString QVRSplashScreenViewController::imageNameFor(const QString& systemVersion,
                                                    InterfaceOrientation orientation) {
    static const QVersionNumber seven(7, 0);
    const bool older = QVersionNumber::fromString(systemVersion) < seven;
    const QString family = older ? QStringLiteral("Splash_6") : QStringLiteral("Splash_7");
    return family +
           (isLandscape(orientation) ? QStringLiteral("_landscape") : QStringLiteral("_portrait"));
}

QWidget* QVRSplashScreenViewController::loadView() {
    auto* screen = new View;
    screen->setBackgroundColor(UIColorQVR::QVRSettingsBackgroundColor());
    auto* picture = new ImageView(screen);
    picture->setObjectName(QStringLiteral("backgroundImage"));
    picture->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_backgroundImage = picture;
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    return screen;
}

void QVRSplashScreenViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setupBackground();
    loadData();
}

// The view loads before it is placed in the window; the window's own orientation is sure here.
void QVRSplashScreenViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setupBackground();
}

void QVRSplashScreenViewController::setupBackground() {
    showPicture(interfaceOrientation());
}

void QVRSplashScreenViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // The coming orientation is used, since the turn has not happened yet.
    showPicture(orientation);
}

void QVRSplashScreenViewController::showPicture(InterfaceOrientation orientation) {
    if (m_backgroundImage)
        m_backgroundImage->setImageNamed(imageNameFor(Device::systemVersion(), orientation));
}

void QVRSplashScreenViewController::loadData() {
    // The shared settings manager can outlive this screen, so the callbacks hold a guarded
    // pointer. If the screen is gone when the fetch ends, neither the heartbeat nor the block is
    // started.
    const QPointer<QVRSplashScreenViewController> splash = this;
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(
        [splash] {
            if (splash)
                splash->loadingFinished(true);
        },
        [splash](const Error&) {
            if (splash)
                splash->loadingFinished(false);
        });
}

void QVRSplashScreenViewController::loadingFinished(bool succeeded) {
    // The heartbeat is armed before the block runs, because this object may no longer exist
    // afterwards.
    if (succeeded)
        QVRLoginManager::sharedInstance()->setUpHeartBeatTimer();
    // A copy: the block may end this screen.
    if (const Block finished = m_loadingFinishedBlock)
        finished();
}
