#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/WeakDelegate.h"

#include <QPointer>

class SplitViewControllerDelegate;

// Two screens side by side: the master in a column of fixed width on the left, the detail in
// the rest. The delegate decides in which orientations the master hides (without one: in
// portrait); the detail then takes the whole width. The controller owns both screens.
class SplitViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr double defaultMasterColumnWidth = 320;

    explicit SplitViewController(QObject* parent = nullptr);
    ~SplitViewController() override;

    // The master first, then the detail; previous screens are deleted.
    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const;
    ViewController* masterViewController() const;
    ViewController* detailViewController() const;

    double masterColumnWidth() const { return m_masterColumnWidth; }
    void setMasterColumnWidth(double width);

    // Held weakly when the delegate is a QObject.
    SplitViewControllerDelegate* delegate() const;
    void setDelegate(SplitViewControllerDelegate* delegate);

    bool isMasterHidden() const { return m_masterHidden; }

protected:
    QWidget* loadView() override;
    QList<ViewController*> childViewControllersForAppearance() const override;

private:
    bool shouldHideMaster(InterfaceOrientation orientation);
    void layoutViews();

    QPointer<ViewController> m_master;
    QPointer<ViewController> m_detail;
    double m_masterColumnWidth = defaultMasterColumnWidth;
    WeakDelegate<SplitViewControllerDelegate> m_delegate;
    bool m_masterHidden = false;
};
