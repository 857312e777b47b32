#pragma once

#include <QString>

#include <functional>
#include <memory>

class AlertView;

// Alerts that carry their caller's blocks with them: each alert answers its own buttons.
namespace UIAlertViewQVR {

using Block = std::function<void()>;

// Not yet shown. The cancel button (index 0) when cancelButtonTitle is given, the retry button as
// the other one when retryButtonTitle is given. The cancel button runs cancelBlock, any other
// button recoveryBlock; the blocks live as long as the alert.
std::shared_ptr<AlertView> alertViewWithTitle(const QString& title, const QString& message,
                                              const QString& retryButtonTitle,
                                              const QString& cancelButtonTitle, Block recoveryBlock,
                                              Block cancelBlock);

// Runs when the alert is about to go, whichever button, before that button's block. A later
// block replaces this one; an empty block changes nothing.
void addDissmissBlock(AlertView& alertView, Block block);

} // namespace UIAlertViewQVR
