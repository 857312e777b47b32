#pragma once

#include "platform/foundation/IndexPath.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>

#include <optional>

class QVRSettingsMenuCell;

// The settings menu's one section of rows under a header, with one selected row: asked for its
// header and cells like a table view, and telling its source of taps as a table view tells its
// delegate (the row selected before is deselected first).
class QVRSettingsMenuTableView : public View {
    Q_OBJECT
public:
    // The menu, as data source and delegate.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int numberOfRowsInSection(int section) = 0;
        virtual double heightForHeaderInSection(int section) = 0;
        virtual QWidget* viewForHeaderInSection(int section) = 0;
        virtual QVRSettingsMenuCell* cellForRowAtIndexPath(const IndexPath& indexPath) = 0;
        virtual void didSelectRowAtIndexPath(const IndexPath& indexPath) = 0;
        virtual void didDeselectRowAtIndexPath(const IndexPath& indexPath) = 0;
    };

    static constexpr int rowHeight = 44;

    explicit QVRSettingsMenuTableView(QWidget* parent = nullptr);

    void setSource(Source* source) { m_source = source; }
    // Asks the source for the header and every row anew.
    void reloadData();

    // The row's cell, made on first use; the identifier names the kind of cell.
    QVRSettingsMenuCell* dequeueReusableCellWithIdentifier(const QString& identifier,
                                                           const IndexPath& indexPath);
    QVRSettingsMenuCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    int numberOfRows() const { return int(m_cells.size()); }

    // Selects without telling the source.
    void selectRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // What a tap on the row does.
    void tapRowAtIndexPath(const IndexPath& indexPath);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    Source* m_source = nullptr;
    QPointer<QWidget> m_header;
    int m_headerHeight = 0;
    QList<QPointer<QVRSettingsMenuCell>> m_cells;
    std::optional<IndexPath> m_selected;
};
