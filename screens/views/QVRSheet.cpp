/*
 * Holds the two steps the small sheets share: present sets up and shows a sheet, and fitContainer
 * later shapes the widget around it.
 */
#include "screens/views/QVRSheet.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace QVRSheet {

void present(ViewController* presenter, ViewController* sheet) {
    // Style and transition are set first, so that they are in place when the presentation starts.
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    presenter->presentViewController(sheet, false);
}

void fitContainer(ViewController& sheet, const QSize& size, double cornerRadius) {
    QWidget* container = sheet.view()->parentWidget();
    // A view without a parent has no container, and nothing changes.
    if (!container)
        return;
    container->resize(size);
    View::setCornerRadius(container, cornerRadius);
}

} // namespace QVRSheet
