/*
 * Builds a simple view from the controller's title and the actions gathered so far: a gradient
 * background, a centred label and one button for each action. The actions are read once, in
 * loadView, so one added after that gets no button, whereas a later title change still reaches the
 * label through titleChanged.
 */
#include "app/QVRPlaceholderViewController.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The charcoal of the app's backgrounds, lighter in the middle.
class PlaceholderBackground : public QWidget {
protected:
    // The radius is three quarters of the longer side, which lies beyond the corners: a 400 by 800
    // view has a radius of 600 and corners about 447 from the centre, so they stop short of the
    // darkest colour.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QRadialGradient vignette(rect().center(), std::max(width(), height()) * 0.75);
        vignette.setColorAt(0.0, UIColorQVR::colorFromHexString(QStringLiteral("2C3134")));
        vignette.setColorAt(1.0, UIColorQVR::colorFromHexString(QStringLiteral("17181A")));
        painter.fillRect(rect(), vignette);
    }
};

} // namespace

QVRPlaceholderViewController::QVRPlaceholderViewController(const QString& title, QObject* parent)
    : ViewController(parent) {
    setTitle(title);
}

void QVRPlaceholderViewController::addAction(const QString& title, std::function<void()> action) {
    m_actions.append({title, std::move(action)});
}

// The view is returned without a parent, so the caller has to take it over.
QWidget* QVRPlaceholderViewController::loadView() {
    auto* view = new PlaceholderBackground;
    auto* label = new QLabel(title(), view);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(UIFontQVR::titleFontLarge());
    label->setStyleSheet(QStringLiteral("color: #CCCCCC; background: transparent;"));
    // The label is the connection's context, so the connection ends with it and the lambda never
    // touches a deleted label.
    connect(this, &ViewController::titleChanged, label, [this, label] { label->setText(title()); });
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(label);
    for (const auto& [text, action] : m_actions) {
        auto* button = new QPushButton(text, view);
        button->setObjectName(QStringLiteral("placeholderAction"));
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: #FFFFFF; background: #E90800; border: none; border-radius: 4px;"
            " padding: 10px 24px; font-size: 15px; }"
            "QPushButton:pressed { background: #A80600; }"));
        connect(button, &QPushButton::clicked, this, action);
        layout->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignTop);
    }
    return view;
}
