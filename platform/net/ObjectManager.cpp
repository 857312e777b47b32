/*
 * Sends requests through the HTTP client and turns each answer into mapped objects or an Error.
 * The get and post calls all end in objectRequest, which gives the client one block for a received
 * body and one for a failed request. The first runs the static mapResponse, the second passes the
 * client's error through errorForFailedRequest. Descriptors have to be registered before a request
 * is sent to count for its response.
 */
#include "platform/net/ObjectManager.h"

#include <algorithm>

namespace {

// The underlying error gets its key only when there is one, so a reader of the user info has to
// expect it to be absent.
Error mappingError(ObjectMappingErrorCode code, const QString& description,
                   const HTTPResponse& response, const Error& underlying = {}) {
    QVariantMap userInfo{{NSLocalizedDescriptionKey, description},
                         {NSURLErrorFailingURLErrorKey, response.url},
                         {HTTPResponseStatusCodeKey, response.statusCode}};
    if (underlying)
        userInfo.insert(NSUnderlyingErrorKey, QVariant::fromValue(underlying));
    return Error(ObjectMappingErrorDomain, code, userInfo);
}

} // namespace

ObjectManager::ObjectManager(const QUrl& baseURL)
    : m_client(baseURL) {
    m_client.setDefaultHeader("Accept", QStringLiteral("application/json"));
}

ObjectManager::~ObjectManager() = default;

std::shared_ptr<ObjectManager> ObjectManager::managerWithBaseURL(const QUrl& baseURL) {
    return std::make_shared<ObjectManager>(baseURL);
}

// objectRequest builds its requests through this virtual method, so an override also changes what
// the get and post calls send.
URLRequest ObjectManager::requestWithMethod(const QString& method, const QString& path,
                                            const QVariantMap& parameters) const {
    return m_client.requestWithMethod(method, path, parameters);
}

void ObjectManager::addResponseDescriptor(const ResponseDescriptor& descriptor) {
    m_descriptors.append(descriptor);
}

void ObjectManager::addResponseDescriptorsFromArray(const QList<ResponseDescriptor>& descriptors) {
    m_descriptors.append(descriptors);
}

HTTPOperation ObjectManager::getObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                              const QObject* context, Success success,
                                              Failure failure) const {
    return objectRequest(QStringLiteral("GET"), path, parameters, context, std::move(success),
                         std::move(failure));
}

HTTPOperation ObjectManager::getObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                              Success success, Failure failure) const {
    return getObjectsAtPath(path, parameters, nullptr, std::move(success), std::move(failure));
}

HTTPOperation ObjectManager::postObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                               const QObject* context, Success success,
                                               Failure failure) const {
    return objectRequest(QStringLiteral("POST"), path, parameters, context, std::move(success),
                         std::move(failure));
}

HTTPOperation ObjectManager::postObjectsAtPath(const QString& path, const QVariantMap& parameters,
                                               Success success, Failure failure) const {
    return postObjectsAtPath(path, parameters, nullptr, std::move(success), std::move(failure));
}

HTTPOperation ObjectManager::objectRequest(const QString& method, const QString& path,
                                           const QVariantMap& parameters, Success success,
                                           Failure failure) const {
    return objectRequest(method, path, parameters, nullptr, std::move(success), std::move(failure));
}

HTTPOperation ObjectManager::objectRequest(const QString& method, const QString& path,
                                           const QVariantMap& parameters, const QObject* context,
                                           Success success, Failure failure) const {
    return HTTPClient::enqueueRequest(
        requestWithMethod(method, path, parameters), context,
        [descriptors = m_descriptors, method, path, success, failure,
         maximum = maximumObjectsFor(parameters)](const HTTPResponse& response,
                                                  const QByteArray& body) {
            Error error;
            const MappingResult result =
                mapResponse(descriptors, method, path, response, body, &error, maximum);
            // Either failure or success is called for a response, not both; a block that was left
            // empty is passed over.
            if (error) {
                if (failure)
                    failure(error);
                return;
            }
            if (success)
                success(result);
        },
        [failure](const Error& error) {
            if (failure)
                failure(errorForFailedRequest(error));
        });
}

// A count of "25" gives 25 and 50000 is cut to 10000; a missing count, 0, -3 or "abc" gives the
// default of 10000. The minimum is taken in 64 bits before the cast, so a huge count cannot
// overflow a smaller qsizetype.
qsizetype ObjectManager::maximumObjectsFor(const QVariantMap& parameters) {
    bool whole = false;
    const qint64 count = parameters.value(QStringLiteral("count")).toLongLong(&whole);
    return whole && count > 0 ? qsizetype(std::min<qint64>(count, kDefaultMaximumObjects))
                              : kDefaultMaximumObjects;
}

MappingResult ObjectManager::mapResponse(const QList<ResponseDescriptor>& descriptors,
                                         const QString& method, const QString& path,
                                         const HTTPResponse& response, const QByteArray& body,
                                         Error* error, qsizetype maximumObjects) {
    MappingResult result;
    result.response = response;
    // Points into the caller's list, which therefore has to stay unchanged until the mapping is
    // done.
    const ResponseDescriptor* descriptor = nullptr;
    for (const ResponseDescriptor& candidate : descriptors) {
        if (candidate.matches(method, path, response.statusCode)) {
            descriptor = &candidate;
            break;
        }
    }
    // Returns the result as it stands at that moment: the response is set, and the array is still
    // empty because it is filled only in the last step.
    auto fail = [&](Error e) {
        if (error)
            *error = std::move(e);
        return result;
    };
    if (!descriptor || !descriptor->mapping()) {
        return fail(mappingError(ObjectMappingErrorNoMatchingResponseDescriptor,
                                 QStringLiteral("No response descriptor matches the response."),
                                 response));
    }
    Error readError;
    std::optional<ObjectMapping::Objects> objects =
        descriptor->mapping()->mapJSON(body, descriptor->keyPath(), &readError, maximumObjects);
    // This test has to come before the one for missing objects: mapJSON returns nullopt in both
    // cases, and only readError tells unreadable text from text without anything to map.
    if (readError) {
        return fail(mappingError(ObjectMappingErrorUnparsableBody,
                                 QStringLiteral("The response is not JSON."), response, readError));
    }
    // The text was read, but the key path led to no object or array. An empty array is a success:
    // {"items":[]} with the key path "items" gives a result without objects.
    if (!objects) {
        return fail(mappingError(ObjectMappingErrorUnmappableRepresentation,
                                 QStringLiteral("The response holds nothing that can be mapped."),
                                 response));
    }
    result.array = std::move(*objects);
    return result;
}

Error ObjectManager::errorForFailedRequest(const Error& clientError) {
    if (clientError.domain() != HTTPClientErrorDomain)
        return clientError;
    QVariantMap userInfo = clientError.userInfo();
    // Replaces an underlying error that the copied user info may hold. That one is not lost, as it
    // can still be reached through the client's error.
    userInfo.insert(NSUnderlyingErrorKey, QVariant::fromValue(clientError));
    return Error(ObjectMappingErrorDomain, ObjectMappingErrorBadServerResponse, userInfo);
}
