#pragma once

#include "platform/foundation/Error.h"

// Failures of the object-mapping client. Each error made for a response holds its status under
// HTTPResponseStatusCodeKey and its URL under NSURLErrorFailingURLErrorKey; transport failures
// reach the caller unchanged (NSURLErrorDomain).
inline const QString ObjectMappingErrorDomain = QStringLiteral("ObjectMappingErrorDomain");

enum ObjectMappingErrorCode : qint64 {
    // A status outside the descriptors' codes (200-299); the HTTP client's error is underlying.
    ObjectMappingErrorBadServerResponse = NSURLErrorBadServerResponse,
    // The body holds JSON that is neither an object nor an array of objects at the key path.
    ObjectMappingErrorUnmappableRepresentation = 1,
    // The body is not JSON; the reader's error is underlying.
    ObjectMappingErrorUnparsableBody = 2,
    // No response descriptor matches the request's method and path and the response's status.
    ObjectMappingErrorNoMatchingResponseDescriptor = 1001,
};
