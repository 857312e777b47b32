/*
 * Joins the menu's controller and its table's source in one class: the table calls back through
 * the Source methods, and the controller answers by dressing cells and steering the detail column.
 * Between calls it keeps the row last acted on and the two link addresses. The widgets belong to
 * the view tree and are held by weak pointers, so their accessors give null before the view is
 * loaded.
 */
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "screens/settings/QVRSettingsMenuTableView.h"

#include <QPointer>
#include <QString>

#include <optional>

class NavigationController;

// The settings tab's narrow column: the rows "account" and "help", which switch the detail
// column between the account screen and the help screen, a contacts link and the version.
class QVRSettingsMenuViewController : public ViewController,
                                      public QVRSettingsMenuTableView::Source {
    Q_OBJECT
public:
    // Handed to the split container when the view loads, if there is one.
    static constexpr double masterColumnWidth = 200;
    static constexpr double headerHeight = 44;

    explicit QVRSettingsMenuViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    // Copies the contacts address once the configuration is loaded.
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;

    int numberOfSectionsInTableView() const { return 1; }
    int numberOfRowsInSection(int section) override;
    double heightForHeaderInSection(int section) override;
    QWidget* viewForHeaderInSection(int section) override;
    QVRSettingsMenuCell* cellForRowAtIndexPath(const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override;
    void didDeselectRowAtIndexPath(const IndexPath& indexPath) override;

    // Open the address outside the application; a web or mail address only.
    void openContacts();
    void cancelSubscription();

    const std::optional<IndexPath>& lastSelected() const { return m_lastSelected; }
    const QString& contactLink() const { return m_contactLink; }
    // A successful validation overwrites this address, and one starts whenever the menu is about
    // to appear.
    void setContactLink(const QString& link) { m_contactLink = link; }
    const QString& cancelSubscriptionLink() const { return m_cancelSubscriptionLink; }
    void setCancelSubscriptionLink(const QString& link) { m_cancelSubscriptionLink = link; }

    QVRSettingsMenuTableView* menuTableView() const { return m_menuTableView; }
    Button* btnContacts() const { return m_btnContacts; }
    Button* btnCancelSubscription() const { return m_btnCancelSubscription; }
    Label* versionNumber() const { return m_versionNumber; }

protected:
    QWidget* loadView() override;

private:
    NavigationController* detailNavigationController() const;
    void showContainerBackground(InterfaceOrientation orientation);
    // Both looks set the background picture and the selected flag; the text colour is left to the
    // caller.
    void applySelectedLook(QVRSettingsMenuCell* cell);
    void applyDeselectedLook(QVRSettingsMenuCell* cell);

    // Empty until the first tap: the row selected while the table loads is not recorded here.
    std::optional<IndexPath> m_lastSelected;
    QString m_contactLink;
    QString m_cancelSubscriptionLink;
    QPointer<QVRSettingsMenuTableView> m_menuTableView;
    QPointer<Button> m_btnContacts;
    QPointer<Button> m_btnCancelSubscription;
    QPointer<Label> m_versionNumber;
};
