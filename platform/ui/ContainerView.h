#pragma once

#include <QWidget>

#include <functional>

// The view of a container controller: it places its parts itself whenever its size changes,
// since transitions move them by hand.
class ContainerView : public QWidget {
public:
    using Layout = std::function<void()>;

    explicit ContainerView(Layout layout, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_layout(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (m_layout)
            m_layout();
    }

private:
    Layout m_layout;
};
