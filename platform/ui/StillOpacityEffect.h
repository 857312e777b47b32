#pragma once

#include <QGraphicsOpacityEffect>
#include <QPixmap>

// An opacity effect that draws its widget from a picture taken at its first frame: a widget tree
// that only fades (a screen on its way out) is rendered once instead of every frame. What changes
// inside it afterwards is not shown.
class StillOpacityEffect : public QGraphicsOpacityEffect {
    Q_OBJECT
public:
    explicit StillOpacityEffect(QObject* parent = nullptr);

protected:
    void draw(QPainter* painter) override;

private:
    QPixmap m_still;
    QPoint m_offset;
};
