/*
 * Manages a label and a background view that are both optional, sizing them on every resize and
 * again when one is added.
 */
#include "platform/ui/TableViewReusableView.h"

#include "platform/ui/Label.h"

namespace {

constexpr int kTextInset = 15;

} // namespace

TableViewReusableView::TableViewReusableView(const QString& reuseIdentifier, QWidget* parent)
    : View(parent)
    , m_reuseIdentifier(reuseIdentifier) {}

Label* TableViewReusableView::textLabel() {
    if (!m_textLabel) {
        m_textLabel = new Label(this);
        m_textLabel->setObjectName(QStringLiteral("textLabel"));
        // The label missed earlier resizes, so it is placed now: in a view 320 wide it starts at
        // 15 and is 290 wide.
        layoutSubviews();
        m_textLabel->show();
    }
    return m_textLabel;
}

void TableViewReusableView::setBackgroundView(QWidget* view) {
    replaceView(m_backgroundView, view);
}

void TableViewReusableView::replaceView(QPointer<QWidget>& slot, QWidget* view) {
    // Without this check, setting the same view again would delete the view being kept.
    if (slot == view)
        return;
    if (slot)
        slot->deleteLater();
    slot = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
    }
    // Virtual, so a subclass with further slots reorders those too.
    restack();
}

void TableViewReusableView::restack() {
    if (m_backgroundView) {
        m_backgroundView->lower();
        // setParent hides a widget, so a newly taken background has to be shown explicitly.
        m_backgroundView->show();
    }
}

void TableViewReusableView::layoutSubviews() {
    if (m_backgroundView)
        m_backgroundView->setGeometry(rect());
    if (m_textLabel)
        m_textLabel->setGeometry(rect().adjusted(kTextInset, 0, -kTextInset, 0));
}

void TableViewReusableView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutSubviews();
}
