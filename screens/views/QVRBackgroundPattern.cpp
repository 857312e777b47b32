/*
 * Keeps a helper object as a direct child of a view; it remembers the picture's name and draws it
 * at the view's size. setMainBackground finds or creates the helper and draws when the name
 * changes, and the event filter draws again on a resize. As a QObject child the helper is deleted
 * with its view, so m_view needs no guard.
 */
#include "screens/views/QVRBackgroundPattern.h"

#include "platform/ui/Images.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QWidget>

QVRBackgroundPattern::QVRBackgroundPattern(QWidget* view)
    : QObject(view)
    , m_view(view) {
    view->installEventFilter(this);
}

QString QVRBackgroundPattern::mainImageNameForOrientation(InterfaceOrientation orientation) {
    return isPortrait(orientation) ? QStringLiteral("bg_main-Portrait")
                                   : QStringLiteral("bg_main-Landscape");
}

QVRBackgroundPattern* QVRBackgroundPattern::of(const QWidget* view) {
    return view->findChild<QVRBackgroundPattern*>(QString(), Qt::FindDirectChildrenOnly);
}

void QVRBackgroundPattern::setMainBackground(QWidget* view, InterfaceOrientation orientation) {
    if (!view)
        return;
    QVRBackgroundPattern* pattern = of(view);
    if (!pattern)
        pattern = new QVRBackgroundPattern(view);
    const QString name = mainImageNameForOrientation(orientation);
    // A new helper has an empty name and passes; a repeated call with the same orientation ends
    // here without drawing again.
    if (pattern->m_imageName == name)
        return;
    pattern->m_imageName = name;
    pattern->draw();
}

QString QVRBackgroundPattern::imageNameOf(const QWidget* view) {
    const QVRBackgroundPattern* pattern = view ? of(view) : nullptr;
    return pattern ? pattern->m_imageName : QString();
}

bool QVRBackgroundPattern::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize)
        draw();
    // False lets the view handle the event itself too.
    return false;
}

void QVRBackgroundPattern::draw() {
    // The name is stored before this test, so a view without a size yet gets its picture at its
    // first real resize.
    if (m_view->size().isEmpty())
        return;
    View::setBackgroundPattern(m_view, Images::imageNamed(m_imageName, QSizeF(m_view->size())));
}
