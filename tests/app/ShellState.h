#pragma once

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "core/errors/QVRErrorHandler.h"
#include "platform/net/HTTPCookieStorage.h"

// What the application's shell keeps from one screen to the next, put back between cases: the
// configuration, the catalogue client, the login, the error alert and the cookies.
namespace ShellState {

inline void reset() {
    QVRSettingsManager::resetForTesting();
    QVRContentManager::resetForTesting();
    QVRLoginManager::resetForTesting();
    QVRErrorHandler::resetForTesting();
    HTTPCookieStorage::sharedStorage().deleteAllCookies();
}

} // namespace ShellState
