/*
 * Builds alerts whose buttons run the caller's blocks, using the did-dismiss handler for the
 * button's answer and the will-dismiss handler for the extra block.
 */
#include "core/ui/UIAlertViewQVR.h"

#include "platform/ui/AlertView.h"

namespace UIAlertViewQVR {

std::shared_ptr<AlertView> alertViewWithTitle(const QString& title, const QString& message,
                                              const QString& retryButtonTitle,
                                              const QString& cancelButtonTitle, Block recoveryBlock,
                                              Block cancelBlock) {
    QStringList others;
    // Null means no retry button; an empty, non-null title still adds one.
    if (!retryButtonTitle.isNull())
        others << retryButtonTitle;
    std::shared_ptr<AlertView> alert =
        AlertView::alertViewWithTitle(title, message, cancelButtonTitle, others);
    // The alert owns the blocks through this handler, so a block that captures the alert's own
    // shared_ptr would keep it alive.
    alert->setDidDismissHandler(
        [recoveryBlock = std::move(recoveryBlock),
         cancelBlock = std::move(cancelBlock)](AlertView& dismissed, int buttonIndex) {
            const Block& chosen =
                buttonIndex == dismissed.cancelButtonIndex() ? cancelBlock : recoveryBlock;
            if (chosen)
                chosen();
        });
    return alert;
}

void addDissmissBlock(AlertView& alertView, Block block) {
    if (!block)
        return;
    // Uses a separate handler, so the button blocks stay in place.
    alertView.setWillDismissHandler([block = std::move(block)](AlertView&, int) { block(); });
}

} // namespace UIAlertViewQVR
