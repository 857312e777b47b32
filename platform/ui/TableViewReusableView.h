#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QString>

class Label;

// What a TableView's cells and header-footer views share: the reuse identifier the table pools
// them by, a plain text label and a background view. The table calls prepareForReuse before it
// hands a pooled view out again.
class TableViewReusableView : public View {
    Q_OBJECT
public:
    const QString& reuseIdentifier() const { return m_reuseIdentifier; }

    // Made on first use, over the view's bounds less the side insets.
    Label* textLabel();

    // Taken by the view (null removes it), stretched over its bounds behind everything else.
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);

    virtual void prepareForReuse() {}

protected:
    explicit TableViewReusableView(const QString& reuseIdentifier, QWidget* parent);

    // Lays out the view's own children; called whenever its size changes.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent* event) override;
    // Puts the view in the slot (deleting the one there), sized to the bounds, then restacks.
    void replaceView(QPointer<QWidget>& slot, QWidget* view);
    // Orders the view's own background views beneath the rest.
    virtual void restack();

private:
    // The table names the views its factories make.
    friend class TableView;

    QString m_reuseIdentifier;
    QPointer<Label> m_textLabel;
    QPointer<QWidget> m_backgroundView;
};
