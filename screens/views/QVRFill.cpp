/*
 * Ties a subview to its view with two visual-format strings, one for each axis. If the view yields
 * no anchor layout, nothing is added.
 */
#include "screens/views/QVRFill.h"

#include "platform/ui/AnchorLayout.h"

#include <QHash>
#include <QWidget>

void QVRFill::fillWithSubview(QWidget* view, QWidget* subview) {
    AnchorLayout* layout = AnchorLayout::forView(view);
    if (!layout)
        return;
    // The key must match the name in the format strings' brackets.
    const QHash<QString, QWidget*> views{{QStringLiteral("subview"), subview}};
    for (const char* format : {"H:|-0-[subview]-0-|", "V:|-0-[subview]-0-|"})
        layout->addConstraints(
            LayoutConstraint::constraintsWithVisualFormat(QString::fromLatin1(format), {}, views));
}
