#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus ring of a view that moves its focus between items it draws as children
// (collection cells, carousel items): a rounded outline in the palette's highlight colour laid
// over the item, never taking input itself.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* parent);

    // Around the item (a sibling of the ring); none hides the ring.
    void showAround(QWidget* item);
    QWidget* item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_item;
};
