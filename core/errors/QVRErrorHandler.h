#pragma once

#include "core/errors/QVRErrorType.h"
#include "platform/foundation/Error.h"

#include <functional>
#include <memory>

class AlertView;

// Turns an error into one alert for the user: the title by the kind of work that failed, the
// message by the error's domain and code. One error alert at a time: an error that comes while
// one is visible is dropped, and its cancel block runs at once so its caller is not left waiting.
// While a notice is visible, the newest error alert waits behind it.
class QVRErrorHandler : public std::enable_shared_from_this<QVRErrorHandler> {
public:
    using Block = std::function<void()>;

    static QVRErrorHandler* sharedInstance();
    static void resetForTesting();

    // The recovery block gets a retry button, the cancel block a cancel button.
    void handleError(const Error& error, QVRErrorType type, Block recoveryBlock, Block cancelBlock);
    // A notice with a single "OK" button.
    void notifyAboutError(const Error& error, QVRErrorType type);

    const std::shared_ptr<AlertView>& errorAlertView() const { return m_errorAlertView; }
    const std::shared_ptr<AlertView>& notificationAlertView() const {
        return m_notificationAlertView;
    }

private:
    QVRErrorHandler() = default;
    void showWaitingErrorAlert();

    std::shared_ptr<AlertView> m_errorAlertView;
    std::shared_ptr<AlertView> m_notificationAlertView;
    // While the error alert waits behind a notice: what its cancel button would run.
    bool m_errorAlertWaiting = false;
    Block m_waitingCancel;
};
