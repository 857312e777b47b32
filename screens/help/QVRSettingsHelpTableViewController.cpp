/*
 * Shows the help questions as table sections, of which one at a time is unfolded into its
 * paragraphs. Settings are validated first, then the help document is fetched and turned into
 * section states, which live in the shared settings manager and so outlast this screen. The table
 * is answered from those states, while m_openSectionIndex remembers the open section for this
 * screen. Header taps come back through the two sectionHeaderView methods, which change the state
 * first and then tell the table which rows came or went.
 */
#include "screens/help/QVRSettingsHelpTableViewController.h"

#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRHTTPClient.h"
#include "core/ui/UIFontQVR.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/HitBuilder.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/ui/Images.h"
#include "screens/help/QVRHelpCell.h"
#include "screens/help/QVRHelpHeaderView.h"
#include "screens/views/QVRBackgroundPattern.h"
#include "screens/views/QVRFill.h"
#include "screens/views/QVRRefreshOverlayView.h"

#include <QFontMetricsF>

#include <limits>

namespace {

constexpr double spacerHeaderHeight = 44;
constexpr double openFooterHeight = 45;
constexpr double closedFooterHeight = 1;

double textHeight(const QString& text, const QFont& font, double width) {
    if (text.isEmpty() || width <= 0)
        return 0;
    // The height is practically unlimited, so the text wraps at the width alone and its full
    // height is measured.
    const QRectF bounds(0, 0, width, std::numeric_limits<float>::max());
    return QFontMetricsF(font).boundingRect(bounds, Qt::TextWordWrap, text).height();
}

QList<IndexPath> rowsOf(int section, int count) {
    QList<IndexPath> paths;
    for (int row = 0; row < count; ++row)
        paths.append(IndexPath::indexPathForRow(row, section));
    return paths;
}

} // namespace

QVRSettingsHelpTableViewController::QVRSettingsHelpTableViewController(QObject* parent)
    : QVRBaseViewController(parent) {
    setObjectName(QStringLiteral("QVRSettingsHelpTableViewController"));
}

QWidget* QVRSettingsHelpTableViewController::loadView() {
    auto* screen = new View;
    auto* table = new TableView(TableView::Style::Plain, screen);
    table->setObjectName(QStringLiteral("tableView"));
    table->setAccessibleName(LocalizedString(QStringLiteral("help")));
    // Paragraphs aren't selectable; the headers take the taps.
    table->setAllowsSelection(false);
    m_tableView = table;
    QVRFill::fillWithSubview(screen, table);
    return screen;
}

void QVRSettingsHelpTableViewController::viewDidLoad() {
    QVRBaseViewController::viewDidLoad();
    setTitle(LocalizedString(QStringLiteral("help")));
    m_openSectionIndex = NotFound;
    TableView* table = m_tableView;
    table->registerHeaderFooterClass<QVRHelpHeaderView>(QVRHelpHeaderView::reuseIdentifier);
    table->registerHeaderFooterClass<TableViewHeaderFooterView>(footerIdentifier);
    table->registerCellClass<QVRHelpCell>(QVRHelpCell::reuseIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    QVRBackgroundPattern::setMainBackground(view(), statusBarOrientation());

    // The callbacks may run after the screen is gone; the weak pointer lets them notice.
    const QPointer<QVRSettingsHelpTableViewController> screen = this;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [screen] {
            if (screen)
                screen->loadHelpJSON();
        },
        [screen](const Error& error) {
            if (!screen)
                return;
            screen->didDataLoadingFailWithError(error);
            screen->dismissOverlay();
        });

    // Reported once, when the view loads.
    if (AnalyticsTracker* target = tracker()) {
        target->set(AnalyticsFields::ScreenName, QStringLiteral("Help Screen"));
        target->send(HitBuilder::createScreenView().build());
    }
}

void QVRSettingsHelpTableViewController::viewWillAppear(bool animated) {
    QVRBaseViewController::viewWillAppear(animated);
    // States from an earlier visit or load are enough. With none stored, the first appearance asks
    // here as well as in viewDidLoad; loadHelpJSON and loaded both cope with the second arrival.
    if (!sectionInfos().isEmpty())
        return;
    const QPointer<QVRSettingsHelpTableViewController> screen = this;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [screen] {
            if (screen)
                screen->loadHelpJSON();
        },
        {});
}

void QVRSettingsHelpTableViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
    QVRBaseViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Takes the orientation being turned to, where viewDidLoad takes the status bar's current one.
    QVRBackgroundPattern::setMainBackground(view(), orientation);
}

// Leaves out entries that hold no section state, so a position in this list need not be a section
// number. Use infoAt to look up a section.
QList<QVRHelpSectionInfoPtr> QVRSettingsHelpTableViewController::sectionInfos() {
    QList<QVRHelpSectionInfoPtr> infos;
    for (const QVariant& value : QVRSettingsManager::sharedInstance()->helpSectionInfoArray()) {
        if (auto info = value.value<QVRHelpSectionInfoPtr>())
            infos.append(std::move(info));
    }
    return infos;
}

// Null for a section outside the stored list or an entry of another type, so callers test the
// result. The variant holds a shared pointer: setOpen on the result changes the stored state
// itself, and nothing has to be written back.
QVRHelpSectionInfoPtr QVRSettingsHelpTableViewController::infoAt(int section) const {
    const QVariantList& stored = QVRSettingsManager::sharedInstance()->helpSectionInfoArray();
    if (section < 0 || section >= stored.size())
        return nullptr;
    return stored.at(section).value<QVRHelpSectionInfoPtr>();
}

void QVRSettingsHelpTableViewController::loadHelpJSON() {
    // Presented before the check below, because finishLoading dismisses it on that path too.
    m_overlay = QVRRefreshOverlayView::presentFrom(this);
    if (!sectionInfos().isEmpty()) {
        finishLoading();
        return;
    }
    QVRSettingsManager* settings = QVRSettingsManager::sharedInstance();
    const QPointer<QVRSettingsHelpTableViewController> screen = this;
    QVRHTTPClient::getURL(
        settings->helpURL(), settings->helpPath(), {},
        [screen](const QVariant& document) {
            if (screen)
                screen->loaded(document);
        },
        [screen](const Error& error) {
            if (screen)
                screen->loadFailed(error);
        });
}

void QVRSettingsHelpTableViewController::loaded(const QVariant& document) {
    didDataLoadingFailWithError(Error());
    const QVariant helpText = document.toMap().value(QStringLiteral("helpText"));
    if (helpText.typeId() != QMetaType::QVariantList) {
        // A document without its questions is no answer: tell it as a failed load.
        loadFailed(Error(NSCocoaErrorDomain, NSPropertyListReadCorruptError));
        return;
    }
    // The spacer takes index 0, so questions start at section 1: three questions give four
    // sections. This is why section 0 is treated apart throughout the table methods.
    QList<QVRHelpInfo> infos{QVRHelpInfo::spacer()};
    for (const QVariant& item : helpText.toList())
        infos.append(QVRHelpInfo::fromItem(item.toMap()));
    // An earlier load may have stored its states meanwhile: those stay.
    if (sectionInfos().isEmpty()) {
        // The list is completed first and stored in one step, so the manager doesn't hold a
        // partial one.
        QVariantList states;
        for (const QVRHelpInfo& info : infos) {
            auto state = std::make_shared<QVRHelpSectionInfo>(info);
            for (int row = 0; row < state->numberOfRows(); ++row)
                state->insertObjectInRowHeightsAtIndex(QVRHelpSectionInfo::defaultRowHeight, row);
            states.append(QVariant::fromValue(state));
        }
        QVRSettingsManager::sharedInstance()->setHelpSectionInfoArray(states);
    }
    finishLoading();
}

void QVRSettingsHelpTableViewController::loadFailed(const Error& error) {
    didDataLoadingFailWithError(error);
    dismissOverlay();
}

void QVRSettingsHelpTableViewController::finishLoading() {
    // The table is reloaded while the overlay is still up.
    if (m_tableView)
        m_tableView->reloadData();
    dismissOverlay();
}

void QVRSettingsHelpTableViewController::dismissOverlay() {
    // Also an overlay still waiting to be shown: the dismissal follows it in order.
    if (m_overlay)
        dismissViewController(false);
}

int QVRSettingsHelpTableViewController::numberOfSectionsInTableView(TableView&) {
    // Counts the stored entries directly, so section numbers match the positions infoAt uses.
    return int(QVRSettingsManager::sharedInstance()->helpSectionInfoArray().size());
}

int QVRSettingsHelpTableViewController::numberOfRowsInSection(TableView&, int section) {
    const QVRHelpSectionInfoPtr info = infoAt(section);
    // A closed section reports no rows although it has paragraphs. The open flag must therefore be
    // changed before the table is told of inserted or deleted rows.
    return info && info->isOpen() ? info->numberOfRows() : 0;
}

TableViewCell*
QVRSettingsHelpTableViewController::cellForRowAtIndexPath(TableView& tableView,
                                                          const IndexPath& indexPath) {
    auto* cell = qobject_cast<QVRHelpCell*>(
        tableView.dequeueReusableCellWithIdentifier(QVRHelpCell::reuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    const QVRHelpSectionInfoPtr info = infoAt(indexPath.section);
    // A row outside the answer gives an empty text.
    const QString paragraph = info ? info->helpInfo().sectionRows.value(indexPath.row) : QString();
    cell->sectionRowTextLabel()->setText(paragraph);
    cell->setAccessibleName(paragraph);
    return cell;
}

// Sets everything a reused header may still carry from another section: arrow, title, focus,
// number, delegate and visibility.
QWidget* QVRSettingsHelpTableViewController::viewForHeaderInSection(TableView& tableView,
                                                                    int section) {
    auto* header =
        qobject_cast<QVRHelpHeaderView*>(tableView.dequeueReusableHeaderFooterViewWithIdentifier(
            QVRHelpHeaderView::reuseIdentifier));
    const QVRHelpSectionInfoPtr info = infoAt(section);
    if (!header || !info)
        return header;
    const QVRHelpInfo& help = info->helpInfo();
    // A reused header shows this section's state, open or closed.
    header->disclosureButton()->setSelected(info->isOpen());
    // The open flag outlasts the screen but the index doesn't: a new screen learns here which
    // section was left open.
    if (info->isOpen())
        m_openSectionIndex = section;
    header->titleLabel()->setText(help.sectionTitle);
    header->setAccessibleName(help.sectionTitle);
    // The spacer is passed over by Tab.
    header->setFocusPolicy(section == 0 ? Qt::NoFocus : Qt::StrongFocus);
    header->setSection(section);
    // This screen is both delegate and context, so the header stops calling once the screen is
    // destroyed.
    header->setDelegate(this, this);
    // Selected means open: a closed section shows the openTitle picture, an open one the
    // closeTitle picture.
    header->disclosureButton()->setBackgroundImage(Images::imageNamed(help.openTitle));
    header->disclosureButton()->setBackgroundImage(Images::imageNamed(help.closeTitle),
                                                   ControlState::Selected);
    header->disclosureButton()->setVisible(section != 0);
    return header;
}

QWidget* QVRSettingsHelpTableViewController::viewForFooterInSection(TableView& tableView, int) {
    return tableView.dequeueReusableHeaderFooterViewWithIdentifier(footerIdentifier);
}

// Short questions share a height of 56; from 40 upwards the text gets 16 of extra room. The two
// meet without a jump, as 40 + 16 is 56, and a text of 60 gives 76. The font must stay the one
// QVRHelpHeaderView sets on its title, or the measured height won't fit.
double QVRSettingsHelpTableViewController::headerHeightForQuestion(const QString& question,
                                                                   double width) {
    const double measured =
        textHeight(question, UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 15), width);
    return measured < 40 ? 56 : measured + 16;
}

// Measures in the font QVRHelpCell gives its label; change both together. An empty paragraph has
// height 0.
double QVRSettingsHelpTableViewController::rowHeightForParagraph(const QString& paragraph,
                                                                 double width) {
    return textHeight(paragraph, UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 17),
                      width);
}

double QVRSettingsHelpTableViewController::heightForHeaderInSection(TableView& tableView,
                                                                    int section) {
    if (section == 0)
        return spacerHeaderHeight;
    const QVRHelpSectionInfoPtr info = infoAt(section);
    // Measured at the width the title really gets: a table 768 wide leaves 768 - 84 = 684.
    return headerHeightForQuestion(info ? info->helpInfo().sectionTitle : QString(),
                                   tableView.width() - QVRHelpHeaderView::titleInsets);
}

double QVRSettingsHelpTableViewController::heightForFooterInSection(TableView&, int section) {
    // Reads the index, not the stored flag, so the index must be current before the table asks for
    // heights. The spacer keeps the low footer.
    return section != 0 && section == m_openSectionIndex ? openFooterHeight : closedFooterHeight;
}

double QVRSettingsHelpTableViewController::heightForRowAtIndexPath(TableView& tableView,
                                                                   const IndexPath& indexPath) {
    const QVRHelpSectionInfoPtr info = infoAt(indexPath.section);
    const QString paragraph = info ? info->helpInfo().sectionRows.value(indexPath.row) : QString();
    // Same insets as the cell's own layout: a table 768 wide leaves 768 - 160 = 608 for the text.
    return rowHeightForParagraph(paragraph, tableView.width() - 2 * QVRHelpCell::sideInset);
}

// The section may have no header view at the moment; nothing is lost, since viewForHeaderInSection
// sets the arrow from the stored state.
void QVRSettingsHelpTableViewController::showArrow(int section, bool open) {
    if (!m_tableView)
        return;
    if (auto* header = qobject_cast<QVRHelpHeaderView*>(m_tableView->headerViewForSection(section)))
        header->disclosureButton()->setSelected(open);
}

// Opens one section and closes the one open before it in a single table update. States, arrows and
// index are all brought up to date before the update begins, because the data source answers from
// them.
void QVRSettingsHelpTableViewController::sectionHeaderViewSectionOpened(QVRHelpHeaderView&,
                                                                        int section) {
    const QVRHelpSectionInfoPtr info = infoAt(section);
    TableView* table = m_tableView;
    if (!info || !table || section == 0)
        return;
    showArrow(section, true);
    // Opening what is open already changes nothing.
    if (info->isOpen())
        return;
    info->setOpen(true);
    const QList<IndexPath> inserted = rowsOf(section, info->numberOfRows());

    const int previous = m_openSectionIndex;
    QList<IndexPath> deleted;
    // No state is found when nothing was open, and the list of deleted rows then stays empty.
    if (const QVRHelpSectionInfoPtr closing = previous != section ? infoAt(previous) : nullptr) {
        closing->setOpen(false);
        showArrow(previous, false);
        // Counted by the table, not through the data source, which answers 0 now that the flag is
        // cleared.
        deleted = rowsOf(previous, table->numberOfRowsInSection(previous));
    }
    // The rows come in from the side of the section being closed: with 5 open, opening 2 uses Top;
    // with 2 open, opening 5 uses Bottom.
    const TableViewRowAnimation insertion = previous == NotFound || section < previous
                                                ? TableViewRowAnimation::Top
                                                : TableViewRowAnimation::Bottom;
    // Set before the update so that the tall footer goes to the new section.
    m_openSectionIndex = section;

    // One batch for both changes: replacing three open rows by two inserts two and deletes three,
    // with no state in between where both or neither section is unfolded.
    table->beginUpdates();
    table->insertRowsAtIndexPaths(inserted, insertion);
    table->deleteRowsAtIndexPaths(deleted, TableViewRowAnimation::Fade);
    table->endUpdates();

    // The last section unfolds below what was the end of the table, so scroll there. This is done
    // only when no other section was closed in the same step. With four sections, the last is
    // number 3.
    if (section == numberOfSectionsInTableView(*table) - 1 && previous == NotFound) {
        table->scrollRectToVisible(QRectF(0, table->contentSize().height(), 1, table->height()),
                                   true);
    }
}

// Closes a section by the same order as opening: state, arrow and index first, then the rows.
void QVRSettingsHelpTableViewController::sectionHeaderViewSectionClosed(QVRHelpHeaderView&,
                                                                        int section) {
    const QVRHelpSectionInfoPtr info = infoAt(section);
    TableView* table = m_tableView;
    if (!info || !table)
        return;
    info->setOpen(false);
    showArrow(section, false);
    // Another section may be the remembered one; its index must survive.
    if (m_openSectionIndex == section)
        m_openSectionIndex = NotFound;
    // Asked of the table because the flag is already cleared: the data source would give 0 and the
    // rows would not be deleted.
    const int shown = table->numberOfRowsInSection(section);
    table->beginUpdates();
    table->deleteRowsAtIndexPaths(rowsOf(section, shown), TableViewRowAnimation::Top);
    table->endUpdates();
}
