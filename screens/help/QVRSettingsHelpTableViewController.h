#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "screens/help/QVRHelpSectionInfo.h"
#include "screens/help/SectionHeaderViewDelegate.h"
#include "screens/views/QVRBaseViewController.h"

#include <QPointer>

// The help questions as an accordion: a section per question, at most one open, its answer's
// paragraphs as rows. The document is fetched once per run; the sections' states stay with the
// settings manager, so a later visit shows the same question open without a request.
class QVRSettingsHelpTableViewController : public QVRBaseViewController,
                                           public TableViewDataSource,
                                           public TableViewDelegate,
                                           public SectionHeaderViewDelegate {
    Q_OBJECT
public:
    static constexpr int NotFound = -1;
    static inline const QString footerIdentifier = QStringLiteral("HelpFooterViewIdentifier");

    explicit QVRSettingsHelpTableViewController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(InterfaceOrientation orientation,
                                          double duration) override;

    void loadHelpJSON();

    TableView* tableView() const { return m_tableView; }
    int openSectionIndex() const { return m_openSectionIndex; }
    // The states the settings manager keeps; empty until a load succeeded.
    static QList<QVRHelpSectionInfoPtr> sectionInfos();

    // The heights of the question and paragraph texts wrapped to a width.
    static double headerHeightForQuestion(const QString& question, double width);
    static double rowHeightForParagraph(const QString& paragraph, double width);

    // TableViewDataSource
    int numberOfSectionsInTableView(TableView& tableView) override;
    int numberOfRowsInSection(TableView& tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // TableViewDelegate
    QWidget* viewForHeaderInSection(TableView& tableView, int section) override;
    QWidget* viewForFooterInSection(TableView& tableView, int section) override;
    double heightForHeaderInSection(TableView& tableView, int section) override;
    double heightForFooterInSection(TableView& tableView, int section) override;
    double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // SectionHeaderViewDelegate
    void sectionHeaderViewSectionOpened(QVRHelpHeaderView& headerView, int section) override;
    void sectionHeaderViewSectionClosed(QVRHelpHeaderView& headerView, int section) override;

protected:
    QWidget* loadView() override;

private:
    QVRHelpSectionInfoPtr infoAt(int section) const;
    void loaded(const QVariant& document);
    void loadFailed(const Error& error);
    void finishLoading();
    void dismissOverlay();
    void showArrow(int section, bool open);

    QPointer<TableView> m_tableView;
    QPointer<ViewController> m_overlay;
    int m_openSectionIndex = NotFound;
};
