/*
 * Turns page text into a libxml2 document that this object owns, and finds its head and body by a
 * depth-first search. The nodes handed out point into that document.
 */
#include "screens/terms/HTMLParser.h"

#include <libxml/HTMLparser.h>

#include <cstring>

namespace {

xmlNode* findElement(xmlNode* first, const char* name) {
    for (xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && node->name &&
            std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
            return node;
        // Children are searched before the next sibling, which makes the result the first match in
        // document order.
        if (xmlNode* found = findElement(node->children, name))
            return found;
    }
    return nullptr;
}

} // namespace

void HTMLParser::DocFree::operator()(_xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

HTMLParser::HTMLParser(const QString& text, Error* error) {
    // Cleared first, so an Error the caller uses again does not keep an earlier failure.
    if (error)
        *error = Error();
    if (text.isEmpty()) {
        if (error)
            *error = Error(ErrorDomain, 1);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // Recover, no errors, no warnings: what a browser would make of the page.
    constexpr int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    static_assert(options == 97);
    // If libxml2 builds no document, m_doc stays null and head() and body() answer null nodes.
    m_doc.reset(htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options));
}

HTMLParser::~HTMLParser() = default;

HTMLNode HTMLParser::firstElementNamed(const char* name) const {
    if (!m_doc)
        return {};
    return HTMLNode(findElement(m_doc->children, name));
}

HTMLNode HTMLParser::head() const {
    return firstElementNamed("head");
}

HTMLNode HTMLParser::body() const {
    return firstElementNamed("body");
}
