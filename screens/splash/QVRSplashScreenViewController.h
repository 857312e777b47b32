#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>

// The picture that covers the home screen at start while the configuration is fetched anew.
// Once the fetch has ended, well or not, it arms the session heartbeat (on success only) and
// runs the hand-over block; it never dismisses itself and shows no error.
class QVRSplashScreenViewController : public ViewController {
    Q_OBJECT
public:
    using Block = std::function<void()>;

    explicit QVRSplashScreenViewController(QObject* parent = nullptr);

    // Set before the view loads: the view's load starts the fetch.
    void setLoadingFinishedBlock(Block block) { m_loadingFinishedBlock = std::move(block); }
    const Block& loadingFinishedBlock() const { return m_loadingFinishedBlock; }
    // Null until the view has loaded.
    ImageView* backgroundImage() const { return m_backgroundImage; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;
    void setupBackground();
    // One fetch of the configuration, then the hand-over.
    void loadData();

    // The picture for a system version (compared with "7.0" as version numbers) and orientation.
    static QString imageNameFor(const QString& systemVersion, InterfaceOrientation orientation);

protected:
    QWidget* loadView() override;

private:
    void showPicture(InterfaceOrientation orientation);
    void loadingFinished(bool succeeded);

    Block m_loadingFinishedBlock;
    QPointer<ImageView> m_backgroundImage;
};
