#pragma once

#include "platform/net/ObjectMapping.h"

#include <QString>

#include <memory>

// Which responses a mapping applies to: by request method, by path pattern ("series",
// "series/:id"; a null pattern matches every path) and by status code. A null key path maps the
// document's root.
class ResponseDescriptor {
public:
    enum Method : unsigned {
        MethodGET = 1 << 0,
        MethodPOST = 1 << 1,
        MethodPUT = 1 << 2,
        MethodDELETE = 1 << 3,
        MethodHEAD = 1 << 4,
        MethodPATCH = 1 << 5,
        MethodAny = 0xff,
    };

    struct StatusCodes {
        int first = 200;
        int last = 299;
        bool contains(int status) const { return status >= first && status <= last; }
        static StatusCodes successful() { return {200, 299}; }
    };

    static ResponseDescriptor
    responseDescriptorWithMapping(std::shared_ptr<const ObjectMapping> mapping, unsigned method,
                                  const QString& pathPattern, const QString& keyPath,
                                  StatusCodes statusCodes);

    const std::shared_ptr<const ObjectMapping>& mapping() const { return m_mapping; }
    unsigned method() const { return m_method; }
    const QString& pathPattern() const { return m_pathPattern; }
    const QString& keyPath() const { return m_keyPath; }
    StatusCodes statusCodes() const { return m_statusCodes; }

    // The path as the request named it, relative to the base URL; a query is ignored.
    bool matchesPath(const QString& path) const;
    bool matchesMethod(const QString& method) const;
    bool matches(const QString& method, const QString& path, int status) const;

    static unsigned methodFromString(const QString& method);

private:
    std::shared_ptr<const ObjectMapping> m_mapping;
    unsigned m_method = MethodAny;
    QString m_pathPattern;
    QString m_keyPath;
    StatusCodes m_statusCodes;
};
