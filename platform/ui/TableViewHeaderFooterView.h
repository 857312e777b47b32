#pragma once

#include "platform/ui/TableViewReusableView.h"

#include <QPoint>

class QMouseEvent;

// A section header or footer of a TableView. The table puts the section's title (when its data
// source gives one) in textLabel.
//
// A tap on the view (pressed and released inside it without moving away; a drag that scrolls
// the table is none) emits tapped. This is the view's own small recogniser, not a general one.
class TableViewHeaderFooterView : public TableViewReusableView {
    Q_OBJECT
public:
    explicit TableViewHeaderFooterView(const QString& reuseIdentifier = {},
                                       QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool nearPress(const QMouseEvent* event) const;

    bool m_tapping = false;
    QPoint m_pressPosition;
};
