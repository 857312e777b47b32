#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/View.h"

#include <QPointer>

// The settings tab: the menu column beside the account and help screens, with a shade along the
// bottom over both columns and a dark strip at the menu column's right edge.
class QVRSettingsSplitViewController : public SplitViewController {
    Q_OBJECT
public:
    static constexpr double gradientHeight = 76;
    static constexpr double stripWidth = 4;

    explicit QVRSettingsSplitViewController(QObject* parent = nullptr);

    void viewDidLoad() override;

    // Null until the view has loaded.
    ImageView* gradientImageView() const { return m_gradient; }
    View* settingsTabBarShadow() const { return m_strip; }

protected:
    // The strip follows the menu column wherever the container puts it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ImageView> m_gradient;
    QPointer<View> m_strip;
};
