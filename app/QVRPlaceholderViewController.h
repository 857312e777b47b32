#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPair>

#include <functional>

// A scene whose screen is still to be built: it shows its title on the app's background, so the
// shell can be walked through before the screens exist.
class QVRPlaceholderViewController : public ViewController {
    Q_OBJECT
public:
    explicit QVRPlaceholderViewController(const QString& title, QObject* parent = nullptr);

    // A button under the title, for trying out what the screen will lead to.
    void addAction(const QString& title, std::function<void()> action);

protected:
    QWidget* loadView() override;

private:
    QList<QPair<QString, std::function<void()>>> m_actions;
};
