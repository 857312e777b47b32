#pragma once

class QNetworkAccessManager;

// The one network access manager of the process (main thread): shared cookie storage, TLS with
// the system's certificate authorities plus those the settings add, always verified. It goes when
// the application object goes, so that its connection thread never outlives the application.
namespace NetworkAccess {
QNetworkAccessManager& manager();
} // namespace NetworkAccess
