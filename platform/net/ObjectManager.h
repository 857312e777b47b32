#pragma once

#include "platform/net/HTTPClient.h"

#include <QUrl>
#include <QVariantMap>

#include <memory>

// The object-mapping client's manager on a base URL. Its requests ask for JSON; POST parameters
// travel as a UTF-8 form, GET parameters in the query.
class ObjectManager {
public:
    explicit ObjectManager(const QUrl& baseURL);
    virtual ~ObjectManager();

    static std::shared_ptr<ObjectManager> managerWithBaseURL(const QUrl& baseURL);

    const QUrl& baseURL() const { return m_client.baseURL(); }
    HTTPClient& client() { return m_client; }
    const HTTPClient& client() const { return m_client; }

    virtual URLRequest requestWithMethod(const QString& method, const QString& path,
                                         const QVariantMap& parameters) const;

private:
    HTTPClient m_client;
};
