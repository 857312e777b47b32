#pragma once

#include "platform/foundation/Error.h"
#include "screens/terms/HTMLNode.h"

#include <QString>

#include <memory>

struct _xmlDoc;

// The terms page as libxml2's HTML reader sees it: recovering, silent, UTF-8.
class HTMLParser {
public:
    static inline const QString ErrorDomain = QStringLiteral("HTMLParserdomain");

    // An empty or null text parses nothing and reports ErrorDomain code 1.
    HTMLParser(const QString& text, Error* error = nullptr);
    ~HTMLParser();
    HTMLParser(const HTMLParser&) = delete;
    HTMLParser& operator=(const HTMLParser&) = delete;

    // The first element of that name in document order; a null node when none.
    HTMLNode head() const;
    HTMLNode body() const;

private:
    HTMLNode firstElementNamed(const char* name) const;

    struct DocFree {
        void operator()(_xmlDoc* doc) const;
    };
    std::unique_ptr<_xmlDoc, DocFree> m_doc;
};
