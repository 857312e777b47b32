/*
 * Builds the settings menu column and turns taps on its rows into navigation in the split view's
 * second column. Loading makes the table, the links and the version label, then fills in the texts
 * and reloads the table, which calls back here for its header and cells. A tap on another row
 * arrives as a deselect of the old row followed by a select of the new one, and m_lastSelected
 * decides whether the detail column has to change. The contacts address is taken from the settings
 * manager after a validation that starts at each appearance.
 */
#include "screens/settings/QVRSettingsMenuViewController.h"

#include "core/config/QVRSettingsManager.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SplitViewController.h"
#include "screens/settings/QVRSettingsMenuCell.h"
#include "screens/views/QVRBackgroundPattern.h"

#include <QUrl>

namespace {

using Attribute = LayoutAttribute;

// The count sets both the rows reported to the table and the table's fixed height. A further row
// also needs its own branch in cellForRowAtIndexPath, or it has no text, and in
// didSelectRowAtIndexPath, or a tap leads nowhere.
constexpr int rowCount = 2;
constexpr int accountRow = 0;
constexpr int helpRow = 1;
// The links sit at the foot of the column, clear of the container's bottom gradient.
constexpr double linkInset = 24;
// Both gaps run from the column's foot to the bottom edge of the widget. The version covers 92 to
// 120 above the foot and the contacts link 124 to 152, which leaves 4 between them; the cancel
// link sits directly on top, from 152 to 180.
constexpr double contactsBottomGap = 124;
constexpr double versionBottomGap = 92;
constexpr double linkHeight = 28;

QString text(const char* key) {
    return LocalizedString(QString::fromLatin1(key));
}

// Ties the same edge of both widgets. The constant is added to the position, so an inset from the
// right or the bottom has to be negative.
LayoutConstraintPtr pin(QWidget* item, Attribute attribute, QWidget* to, double constant = 0) {
    return LayoutConstraint::constraintWithItem(item, attribute, to, attribute, 1.0, constant);
}

LayoutConstraintPtr size(QWidget* item, Attribute attribute, double constant) {
    return LayoutConstraint::constraintWithItem(item, attribute, constant);
}

// The parent owns the link. It comes without a title, which the caller has to set.
Button* makeLink(QWidget* parent, const char* name) {
    auto* link = new Button(parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setContentHorizontalAlignment(Qt::AlignLeft);
    QFont font = UIFontQVR::systemFontOfSize(15);
    font.setUnderline(true);
    link->setFont(font);
    link->setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    return link;
}

} // namespace

QVRSettingsMenuViewController::QVRSettingsMenuViewController(QObject* parent)
    : ViewController(parent) {}

QWidget* QVRSettingsMenuViewController::loadView() {
    auto* menu = new View;

    auto* table = new QVRSettingsMenuTableView(menu);
    table->setObjectName(QStringLiteral("menuTableView"));
    table->setSource(this);
    m_menuTableView = table;

    m_btnContacts = makeLink(menu, "btnContacts");
    connect(m_btnContacts, &Button::tapped, this, [this] { openContacts(); });
    // Nothing gives it an address, so it would open nothing.
    m_btnCancelSubscription = makeLink(menu, "btnCancelSubscription");
    m_btnCancelSubscription->hide();
    connect(m_btnCancelSubscription, &Button::tapped, this, [this] { cancelSubscription(); });

    auto* version = new Label(menu);
    version->setObjectName(QStringLiteral("versionNumber"));
    version->setFont(UIFontQVR::systemFontOfSize(13));
    version->setTextColor(UIColorQVR::contentSliderSubtitleTextColor());
    m_versionNumber = version;

    AnchorLayout* layout = AnchorLayout::forView(menu);
    // 44 for the header and two rows of 44 give 132. The height is fixed here and does not follow
    // a later change in what the table reports.
    const double rowsHeight = headerHeight + rowCount * QVRSettingsMenuTableView::rowHeight;
    layout->addConstraints({
        pin(table, Attribute::Top, menu),
        pin(table, Attribute::Left, menu),
        pin(table, Attribute::Right, menu),
        size(table, Attribute::Height, rowsHeight),
    });
    for (auto [widget, gap] : {std::pair<QWidget*, double>{m_btnContacts, contactsBottomGap},
                               {m_btnCancelSubscription, contactsBottomGap + linkHeight},
                               {version, versionBottomGap}}) {
        layout->addConstraints({
            pin(widget, Attribute::Left, menu, linkInset),
            pin(widget, Attribute::Right, menu, -linkInset),
            pin(widget, Attribute::Bottom, menu, -gap),
            size(widget, Attribute::Height, linkHeight),
        });
    }
    return menu;
}

void QVRSettingsMenuViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    showContainerBackground(statusBarOrientation());
    if (SplitViewController* container = splitViewController())
        container->setMasterColumnWidth(masterColumnWidth);
    // The cast holds because loadView returns a View; another root widget there would make it
    // invalid.
    auto* menu = static_cast<View*>(view());
    menu->setBackgroundColor(UIColorQVR::QVRSettingsBackgroundColor());
    menu->setClipsToBounds(true);
    m_menuTableView->setBackgroundColor(Qt::transparent);

    m_btnContacts->setTitle(text("contacts"));
    m_btnContacts->setTitleColor(UIColorQVR::tabBarSelectedTextColor());
    m_versionNumber->setText(
        formatString(QStringLiteral("v%@"), {Application::shortVersionString()}));
    // Runs the source methods below straight away, so m_menuTableView must be set and have this
    // controller as its source by now.
    m_menuTableView->reloadData();
}

// The container loads the menu while it makes its own view: until that is done, its appearance
// sets the background.
void QVRSettingsMenuViewController::showContainerBackground(InterfaceOrientation orientation) {
    SplitViewController* container = splitViewController();
    if (container && container->isViewLoaded())
        QVRBackgroundPattern::setMainBackground(container->view(), orientation);
}

void QVRSettingsMenuViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    showContainerBackground(interfaceOrientation());
    // The callback can outlive the menu, so it holds a QPointer, which reads null once the menu is
    // deleted.
    const QPointer<QVRSettingsMenuViewController> menu = this;
    // The failure block is left empty: after a failed validation m_contactLink keeps the address
    // it had.
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [menu] {
            if (menu)
                menu->m_contactLink = QVRSettingsManager::sharedInstance()->contactsURL();
        },
        {});
}

void QVRSettingsMenuViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    showContainerBackground(orientation);
}

int QVRSettingsMenuViewController::numberOfRowsInSection(int) {
    return rowCount;
}

double QVRSettingsMenuViewController::heightForHeaderInSection(int) {
    return headerHeight;
}

// Makes a new view at each call and hands it over: the table becomes its parent and deletes it at
// the next reload.
QWidget* QVRSettingsMenuViewController::viewForHeaderInSection(int) {
    auto* header = new View;
    header->setObjectName(QStringLiteral("menuHeader"));
    header->setBackgroundColor(Qt::transparent);
    return header;
}

QVRSettingsMenuCell*
QVRSettingsMenuViewController::cellForRowAtIndexPath(const IndexPath& indexPath) {
    QVRSettingsMenuCell* cell = m_menuTableView->dequeueReusableCellWithIdentifier(
        QVRSettingsMenuCell::reuseIdentifier, indexPath);
    if (!cell)
        return nullptr;
    cell->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    cell->setFont(UIFontQVR::systemFontOfSize(17));
    if (indexPath.row == accountRow) {
        cell->setText(text("account"));
        applySelectedLook(cell);
        // Comes after the dequeue, because the table ignores a selection for a row that has no
        // cell. The table does not report this selection back, so m_lastSelected stays empty and
        // the first tap on the account row still counts as a change.
        m_menuTableView->selectRowAtIndexPath(indexPath);
        cell->setTextColor(UIColorQVR::tabBarSelectedTextColor());
    } else if (indexPath.row == helpRow) {
        cell->setText(text("help"));
        applyDeselectedLook(cell);
    }
    return cell;
}

// The look goes on the cell itself: this platform stands for the later systems, where the
// cell's own background shows.
void QVRSettingsMenuViewController::applySelectedLook(QVRSettingsMenuCell* cell) {
    cell->setBackgroundPatternNamed(QStringLiteral("btn_setting_menu_pressed"));
    cell->setSelected(true);
}

void QVRSettingsMenuViewController::applyDeselectedLook(QVRSettingsMenuCell* cell) {
    cell->setBackgroundPatternNamed(QString());
    cell->setSelected(false);
}

NavigationController* QVRSettingsMenuViewController::detailNavigationController() const {
    SplitViewController* container = splitViewController();
    if (!container)
        return nullptr;
    // A container with fewer than two columns gives null here, as does a second column that is not
    // a navigation controller; callers have to check.
    return qobject_cast<NavigationController*>(container->viewControllers().value(1));
}

void QVRSettingsMenuViewController::didSelectRowAtIndexPath(const IndexPath& indexPath) {
    if (QVRSettingsMenuCell* cell = m_menuTableView->cellForRowAtIndexPath(indexPath)) {
        applySelectedLook(cell);
        cell->setTextColor(UIColorQVR::tabBarSelectedTextColor());
    }
    NavigationController* detail = detailNavigationController();
    // The table reports a tap on the selected row as well, so the change is judged against the
    // last row handled here. Without that, a second tap on help would run its segue again on top
    // of the help screen.
    const bool changed = !m_lastSelected || !(*m_lastSelected == indexPath);
    if (!changed)
        return;
    if (indexPath.row == accountRow) {
        // A first tap on account finds m_lastSelected empty and is just recorded, as nothing has
        // been opened from this menu yet. After help, the same tap takes the detail column back to
        // its root.
        if (m_lastSelected && detail)
            detail->popToRootViewController(false);
    } else if (indexPath.row == helpRow) {
        if (ViewController* top = detail ? detail->topViewController() : nullptr)
            top->performSegue(QStringLiteral("Help"), this);
        // The rows are the way back: a back button beside them would leave "help" selected
        // over the account screen, and a tap on it would then do nothing.
        if (detail && detail->viewControllers().size() > 1)
            detail->topViewController()->navigationItem()->setHidesBackButton(true);
    }
    m_lastSelected = indexPath;
}

// Runs before the select of the new row. It must leave m_lastSelected alone, since that select
// compares against the old value.
void QVRSettingsMenuViewController::didDeselectRowAtIndexPath(const IndexPath& indexPath) {
    if (QVRSettingsMenuCell* cell = m_menuTableView->cellForRowAtIndexPath(indexPath)) {
        applyDeselectedLook(cell);
        cell->setTextColor(UIColorQVR::contentSliderTitleTextColor());
    }
}

void QVRSettingsMenuViewController::openContacts() {
    Application::openURL(QUrl(m_contactLink));
}

void QVRSettingsMenuViewController::cancelSubscription() {
    Application::openURL(QUrl(m_cancelSubscriptionLink));
}
