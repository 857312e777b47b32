#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class Slider;

// What assistive technology hears of a slider: a slider role with its value, range and step,
// which it may also set.
class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSlider(QWidget* widget);

    // Makes Qt's accessibility ask this class for sliders (once per process).
    static void installFactory();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    Slider* slider() const;
};
