#pragma once

#include "platform/ui/ParagraphStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

// A text whose ranges carry attributes: font, colour, a bold run, the paragraph style. A text
// made without a string has none (hasString), which is not the same as an empty one.
class AttributedString {
public:
    struct Attributes {
        std::optional<QFont> font;
        std::optional<QColor> foregroundColor;
        std::optional<bool> bold;
        std::optional<ParagraphStyle> paragraphStyle;

        // What other gives takes the place of what this has.
        void merge(const Attributes& other);
        bool operator==(const Attributes& other) const = default;
    };
    // A stretch of the text with the same attributes; the runs cover the text in order.
    struct Run {
        int location = 0;
        int length = 0;
        Attributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(const QString& string, const Attributes& attributes = {});

    bool hasString() const { return !m_string.isNull(); }
    const QString& string() const { return m_string; }
    int length() const { return int(m_string.size()); }

    // Over the range, cut to the text; an attribute given replaces the one there.
    void addAttributes(const Attributes& attributes, int location, int length);
    Attributes attributesAtIndex(int index) const;
    const std::vector<Run>& runs() const { return m_runs; }

    // The other text after this one, with its attributes.
    void append(const AttributedString& other);
    // The part from location on, length long, cut to the text.
    AttributedString substring(int location, int length) const;

private:
    void splitAt(int index);
    void coalesce();

    QString m_string;
    std::vector<Run> m_runs;
};
