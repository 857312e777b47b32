#pragma once

#include <QColor>
#include <QFont>

#include <optional>

// How a bar draws a title; what is not given comes from the bar's own look.
struct TextAttributes {
    std::optional<QColor> color;
    std::optional<QFont> font;
};
