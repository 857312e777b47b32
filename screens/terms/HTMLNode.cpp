/*
 * Searches and serialises parts of a libxml2 tree through a bare node pointer that it never frees.
 * A null node is a valid receiver: searches give an empty list and texts a null string, so calls
 * can be chained without checks.
 */
#include "screens/terms/HTMLNode.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <memory>

namespace {

// Adds a match before going into its children, so with nested matches the outer element comes
// first and the inner one follows as its own entry. The name comparison is case-sensitive.
void collect(xmlNode* first, const QByteArray& name, std::vector<HTMLNode>& found) {
    for (xmlNode* node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (name == reinterpret_cast<const char*>(node->name))
            found.emplace_back(node);
        collect(node->children, name, found);
    }
}

struct OutputFree {
    void operator()(xmlOutputBuffer* output) const { xmlOutputBufferClose(output); }
};

} // namespace

std::vector<HTMLNode> HTMLNode::findChildTags(const QString& tagName) const {
    std::vector<HTMLNode> found;
    // The search starts at the children, so this element is never part of its own result.
    if (m_node)
        collect(m_node->children, tagName.toUtf8(), found);
    return found;
}

QString HTMLNode::getAttributeNamed(const QString& name) const {
    if (!m_node)
        return {};
    const QByteArray wanted = name.toUtf8();
    for (xmlAttr* attribute = m_node->properties; attribute; attribute = attribute->next) {
        if (wanted != reinterpret_cast<const char*>(attribute->name))
            continue;
        // A bare attribute (<option selected>) has no text child: its value is empty, not nil.
        const xmlNode* text = attribute->children;
        if (!text || !text->content)
            return QStringLiteral("");
        return QString::fromUtf8(reinterpret_cast<const char*>(text->content));
    }
    return {};
}

QString HTMLNode::rawContents() const {
    if (!m_node)
        return {};
    // Without an encoder the buffer gathers the output in memory. It is closed on return, so the
    // text must be copied into the QString before that.
    const std::unique_ptr<xmlOutputBuffer, OutputFree> output(xmlAllocOutputBuffer(nullptr));
    if (!output)
        return {};
    // Unformatted: the element exactly as the page had it, without added line breaks.
    htmlNodeDumpFormatOutput(output.get(), m_node->doc, m_node, "UTF-8", 0);
    xmlOutputBufferFlush(output.get());
    return QString::fromUtf8(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output.get())),
                             qsizetype(xmlOutputBufferGetSize(output.get())));
}
