#pragma once

#include "platform/ui/View.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class Label;
class QMouseEvent;

// A section header or footer of a TableView, reused by its reuse identifier like a cell. The
// table puts the section's title (when its data source gives one) in textLabel.
//
// A tap on the view (pressed and released inside it without moving away; a drag that scrolls
// the table is none) emits tapped. This is the view's own small recogniser, not a general one.
class TableViewHeaderFooterView : public View {
    Q_OBJECT
public:
    explicit TableViewHeaderFooterView(const QString& reuseIdentifier = {},
                                       QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return m_reuseIdentifier; }

    // A plain text label, made on first use.
    Label* textLabel();
    // Taken by the view (null removes it) and stretched behind everything else.
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);

    virtual void prepareForReuse() {}

signals:
    void tapped();

protected:
    // Lays out the view's own children; called whenever its size changes.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool nearPress(const QMouseEvent* event) const;

    // The table names the views its factories make.
    friend class TableView;

    QString m_reuseIdentifier;
    QPointer<Label> m_textLabel;
    QPointer<QWidget> m_backgroundView;
    bool m_tapping = false;
    QPoint m_pressPosition;
};
