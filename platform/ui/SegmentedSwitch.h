#pragma once

#include "platform/ui/View.h"

#include <QColor>
#include <QString>

class Button;

// Two buttons side by side, the two sides of a choice, framed in the tint colour; a selected
// side is filled with it and its title turns white. Which side is selected, and what a press
// does, is its owner's: it hears buttonTapped and selects the buttons itself.
class SegmentedSwitch : public View {
    Q_OBJECT
public:
    explicit SegmentedSwitch(QWidget* parent = nullptr);

    Button* leftButton() const { return m_left; }
    Button* rightButton() const { return m_right; }

    // Invalid: the palette's highlight colour.
    void setTintColor(const QColor& color);
    QColor tintColor() const;

    QSize sizeHint() const override;

signals:
    void buttonTapped(Button* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateLook();

    Button* m_left;
    Button* m_right;
    QColor m_tint;
};
