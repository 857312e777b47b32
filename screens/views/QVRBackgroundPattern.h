#pragma once

#include "platform/ui/InterfaceOrientation.h"

#include <QObject>
#include <QString>

class QWidget;

// The screens' background: the picture "bg_main-Portrait" or "bg_main-Landscape" by orientation
// as the view's background pattern. The pictures are whole-screen vignettes, so the pattern is
// drawn at the view's size, and drawn anew whenever the view resizes.
class QVRBackgroundPattern : public QObject {
    Q_OBJECT
public:
    static QString mainImageNameForOrientation(InterfaceOrientation orientation);
    // Call at view load with the status bar's orientation and on will-rotate with the new one.
    static void setMainBackground(QWidget* view, InterfaceOrientation orientation);
    // The picture the view's pattern shows, or an empty text.
    static QString imageNameOf(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QVRBackgroundPattern(QWidget* view);
    static QVRBackgroundPattern* of(const QWidget* view);
    void draw();

    QWidget* m_view;
    QString m_imageName;
};
