#pragma once

#include "platform/net/HTTPClient.h"
#include "platform/net/MappingResult.h"
#include "platform/net/ObjectMappingError.h"
#include "platform/net/ResponseDescriptor.h"

#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QObject;

// The object-mapping client's manager on a base URL. Its requests ask for JSON; POST parameters
// travel as a UTF-8 form, GET parameters in the query. A response of 200-299 is mapped by the
// first registered descriptor that matches it, the whole body at once. A list keeps at most a
// page of records: as many as the request's "count" parameter asks for, else
// kDefaultMaximumObjects.
class ObjectManager {
public:
    using Success = std::function<void(const MappingResult& result)>;
    using Failure = std::function<void(const Error& error)>;

    static constexpr qsizetype kDefaultMaximumObjects = 10'000;

    explicit ObjectManager(const QUrl& baseURL);
    virtual ~ObjectManager();

    static std::shared_ptr<ObjectManager> managerWithBaseURL(const QUrl& baseURL);

    const QUrl& baseURL() const { return m_client.baseURL(); }
    HTTPClient& client() { return m_client; }
    const HTTPClient& client() const { return m_client; }

    virtual URLRequest requestWithMethod(const QString& method, const QString& path,
                                         const QVariantMap& parameters) const;

    void addResponseDescriptor(const ResponseDescriptor& descriptor);
    void addResponseDescriptorsFromArray(const QList<ResponseDescriptor>& descriptors);
    const QList<ResponseDescriptor>& responseDescriptors() const { return m_descriptors; }

    // The request keeps running, and is mapped with the descriptors of the moment it was sent,
    // when the manager is gone. Given a context, the blocks are dropped once it is destroyed.
    HTTPOperation getObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                   const QObject* context, Success success, Failure failure) const;
    HTTPOperation getObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                   Success success, Failure failure) const;
    HTTPOperation postObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                    const QObject* context, Success success, Failure failure) const;
    HTTPOperation postObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                    Success success, Failure failure) const;
    HTTPOperation objectRequest(const QString& method, const QString& path,
                                const QVariantMap& parameters, const QObject* context,
                                Success success, Failure failure) const;
    HTTPOperation objectRequest(const QString& method, const QString& path,
                                const QVariantMap& parameters, Success success,
                                Failure failure) const;

    // One response as the manager maps it; on failure *error is set and the result is empty.
    static MappingResult mapResponse(const QList<ResponseDescriptor>& descriptors,
                                     const QString& method, const QString& path,
                                     const HTTPResponse& response, const QByteArray& body,
                                     Error* error,
                                     qsizetype maximumObjects = kDefaultMaximumObjects);
    // The records a response to a request with these parameters may keep.
    static qsizetype maximumObjectsFor(const QVariantMap& parameters);
    // What a failed request gives the caller: a status outside 200-299 becomes an error of the
    // mapping domain with the same user info; other failures stay as they are.
    static Error errorForFailedRequest(const Error& clientError);

private:
    HTTPClient m_client;
    QList<ResponseDescriptor> m_descriptors;
};
