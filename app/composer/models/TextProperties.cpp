/*
 * Reads, writes, copies and compares text styles in which every field may be unset. Reading,
 * writing and cloning each fill the gaps by their own rules, so a field can go from unset to a
 * default on its way through, and the comparison counts that as a difference.
 */
#include "composer/models/TextProperties.h"

#include "composer/models/ComposerJson.h"

namespace {
// The first family of the editor's font list.
const QString kDefaultFamily = QStringLiteral("Open Sans");
} // namespace

TextProperties TextProperties::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

TextProperties TextProperties::fromJson(const JsonIn &in)
{
    in.requireObject();
    TextProperties out;
    // The design reply sometimes sends the size as a number.
    out.font_size = kvjson::textOrIntegerAsText(in, "font_size").value_or(QString());
    out.font_family = in.optString("font_family");
    out.font_color = in.optString("font_color");
    out.text_line = in.optString("text_line");
    out.max_length = in.optInt("max_length");
    out.font_size_list =
        in.list<FontSize>("font_size_list", [](const JsonIn &item) { return FontSize::fromJson(item); });
    // The 0 fallbacks here and below mean normal weight, upright, no decoration and left
    // alignment.
    out.font_weight = in.integer("font_weight", 0);
    out.font_style = in.integer("font_style", 0);
    out.text_decoration = in.integer("text_decoration", 0);
    out.bg_color = in.optString("bg_color");
    out.text_align = in.integer("text_align", 0);
    return out;
}

Json TextProperties::toJson() const
{
    Json out = kvjson::objectWithRoom(11);
    kvjson::put(out, "font_size", kvjson::optText(font_size));
    kvjson::put(out, "font_family", kvjson::optText(font_family));
    kvjson::put(out, "font_color", kvjson::optText(font_color));
    kvjson::put(out, "text_line", kvjson::optText(text_line));
    kvjson::put(out, "max_length", kvjson::optInt(max_length));
    // An unset list of sizes is written as null and an empty one as an empty array.
    if (font_size_list) {
        Json sizes = Json::array();
        for (const FontSize &size : *font_size_list)
            sizes.push_back(size.toJson());
        kvjson::put(out, "font_size_list", std::move(sizes));
    } else {
        kvjson::put(out, "font_size_list", nullptr);
    }
    kvjson::put(out, "font_weight", font_weight.value_or(0));
    kvjson::put(out, "font_style", font_style.value_or(0));
    kvjson::put(out, "text_decoration", text_decoration.value_or(0));
    kvjson::put(out, "bg_color", kvjson::optText(bg_color));
    kvjson::put(out, "text_align", kvjson::optInt(text_align));
    return out;
}

TextProperties TextProperties::clone() const
{
    // Starting from a full copy keeps what is not filled below: weight, style, decoration,
    // background and alignment stay unset if they were unset.
    TextProperties out = *this;
    out.font_family = font_family.value_or(kDefaultFamily);
    out.font_size = font_size.value_or(QStringLiteral("20"));
    // Alpha comes first, so this is opaque black.
    out.font_color = font_color.value_or(QStringLiteral("FF000000"));
    out.text_line = text_line.value_or(QStringLiteral("1"));
    out.max_length = max_length.value_or(10);
    out.font_size_list = font_size_list.value_or(std::vector<FontSize>{});
    return out;
}

bool TextProperties::operator==(const TextProperties &other) const
{
    // Unset matches only unset: a style with no weight and one with weight 0 differ, although
    // toJson writes 0 for both. Sizes are compared as text, so "20" and "20.0" differ too.
    return font_size == other.font_size && font_family == other.font_family && font_color == other.font_color
        && text_line == other.text_line && max_length == other.max_length && font_weight == other.font_weight
        && font_style == other.font_style && text_decoration == other.text_decoration && bg_color == other.bg_color;
}
