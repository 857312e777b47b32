/*
 * Exposes a Slider to assistive tools through Qt's accessibility value interface. Once
 * installFactory has run, Qt can ask sliderFactory for an interface, which passes value queries
 * and changes to the widget and stores no value itself.
 */
#include "platform/ui/AccessibleSlider.h"

#include "platform/ui/Slider.h"

namespace {

QAccessibleInterface* sliderFactory(const QString& className, QObject* object) {
    // The name test is what makes the cast in slider() valid; null leaves the object to other
    // factories.
    if (className != QLatin1String("Slider") || !object || !object->isWidgetType())
        return nullptr;
    return new AccessibleSlider(static_cast<QWidget*>(object));
}

} // namespace

AccessibleSlider::AccessibleSlider(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::Slider) {}

void AccessibleSlider::installFactory() {
    // The static initializer runs once, so repeated calls register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory(sliderFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

Slider* AccessibleSlider::slider() const {
    return static_cast<Slider*>(widget());
}

void* AccessibleSlider::interface_cast(QAccessible::InterfaceType type) {
    // Without this, Qt would not find the value methods.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleSlider::text(QAccessible::Text type) const {
    if (type == QAccessible::Value)
        return QString::number(double(slider()->value()), 'g', 6);
    return QAccessibleWidget::text(type);
}

QVariant AccessibleSlider::currentValue() const {
    return double(slider()->value());
}

void AccessibleSlider::setCurrentValue(const QVariant& value) {
    slider()->moveByShortTouch(value.toFloat());
}

QVariant AccessibleSlider::maximumValue() const {
    return double(slider()->maximumValue());
}

QVariant AccessibleSlider::minimumValue() const {
    return double(slider()->minimumValue());
}

QVariant AccessibleSlider::minimumStepSize() const {
    return double(slider()->keyboardStep());
}
