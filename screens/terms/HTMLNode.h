#pragma once

#include <QString>

#include <vector>

struct _xmlNode;

// A view of one element of an HTMLParser's document; valid while the parser lives.
class HTMLNode {
public:
    HTMLNode() = default;
    explicit HTMLNode(_xmlNode* node)
        : m_node(node) {}

    bool isNull() const { return m_node == nullptr; }

    // Every element below this one named exactly tagName, depth first in document order.
    std::vector<HTMLNode> findChildTags(const QString& tagName) const;
    // The attribute's text; a null QString when the element has no such attribute.
    QString getAttributeNamed(const QString& name) const;
    // The element serialised as HTML, its own tags included.
    QString rawContents() const;

private:
    _xmlNode* m_node = nullptr;
};
