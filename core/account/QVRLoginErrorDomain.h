#pragma once

#include <QString>

// Failures of the account: the account service's own "ErrorCode" values, unchanged, and two codes
// of the client.
inline const QString QVRLoginErrorDomain = QStringLiteral("QVRLoginErrorDomain");

enum QVRLoginErrorCode : qint64 {
    QVRLoginErrorKeychain = 1,            // the keychain could not be read
    QVRLoginErrorNoValidSubscription = 2, // the account has no subscription
};
