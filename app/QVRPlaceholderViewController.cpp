#include "app/QVRPlaceholderViewController.h"

#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The charcoal of the app's backgrounds, lighter in the middle.
class PlaceholderBackground : public QWidget {
protected:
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

QWidget* QVRPlaceholderViewController::loadView() {
    auto* view = new PlaceholderBackground;
    auto* label = new QLabel(title(), view);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(UIFontQVR::titleFontLarge());
    label->setStyleSheet(QStringLiteral("color: #CCCCCC; background: transparent;"));
    connect(this, &ViewController::titleChanged, label, [this, label] { label->setText(title()); });
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(label);
    return view;
}
