#pragma once

#include <Qt>

#include <optional>

// How the lines of a paragraph stand: the extra space between two lines, and where they align
// (the label's own alignment when none is given).
struct ParagraphStyle {
    double lineSpacing = 0;
    std::optional<Qt::Alignment> alignment;

    bool operator==(const ParagraphStyle& other) const = default;
};
