#pragma once

#include "composer/models/FontSize.h"

#include <memory>
#include <optional>
#include <vector>

// The style of a text element or of a layout text box. A box and the text
// placed in it share one style object.
class TextProperties {
public:
    std::optional<QString> font_size; // points, as decimal text
    std::optional<QString> font_family;
    std::optional<QString> font_color; // hexadecimal ARGB, alpha first
    std::optional<QString> text_line;
    std::optional<qint64> max_length;
    std::optional<std::vector<FontSize>> font_size_list;
    std::optional<qint64> font_weight; // 0 normal, else bold
    std::optional<qint64> font_style; // 0 upright, else italic
    std::optional<qint64> text_decoration; // 0 none, 1 line-through, else underline
    std::optional<QString> bg_color;
    std::optional<qint64> text_align; // 0 left, 2 right, else centred

    static TextProperties fromJson(const Json &json);
    static TextProperties fromJson(const JsonIn &in);
    Json toJson() const;

    // A copy in which the unset family, size, colours and limits take the
    // values a new text box starts with.
    TextProperties clone() const;

    // The alignment and the offered sizes do not count.
    bool operator==(const TextProperties &other) const;
};

using TextPropertiesPtr = std::shared_ptr<TextProperties>;
