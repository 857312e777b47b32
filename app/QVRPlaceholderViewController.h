#pragma once

#include "platform/ui/ViewController.h"

// A scene whose screen is still to be built: it shows its title on the app's background, so the
// shell can be walked through before the screens exist.
class QVRPlaceholderViewController : public ViewController {
    Q_OBJECT
public:
    explicit QVRPlaceholderViewController(const QString& title, QObject* parent = nullptr);

protected:
    QWidget* loadView() override;
};
