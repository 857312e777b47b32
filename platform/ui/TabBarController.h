#pragma once

#include "platform/ui/ViewController.h"

class TabBar;

// Screens side by side behind a tab bar; the selected one shows. The controller owns its
// screens; their tab bar items are the tabs. Tapping the selected tab again takes a navigation
// controller there back to its root.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject* parent = nullptr);
    ~TabBarController() override;

    // The previous screens are deleted; the first one is selected.
    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const;

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(ViewController* controller);

    TabBar* tabBar();

signals:
    void didSelectViewController(ViewController* controller);

protected:
    QWidget* loadView() override;
    QList<ViewController*> childViewControllersForAppearance() const override;

private:
    void layoutViews();
    void showSelected();
    void tabTapped(int index);

    QList<QPointer<ViewController>> m_controllers;
    int m_selectedIndex = -1;
    QPointer<QWidget> m_content;
    QPointer<TabBar> m_tabBar;
};
