#pragma once

class QNetworkAccessManager;

// The one network access manager of the process (main thread): shared cookie storage, TLS with
// the system's certificate authorities plus those the settings add, always verified.
namespace NetworkAccess {
QNetworkAccessManager& manager();
} // namespace NetworkAccess
