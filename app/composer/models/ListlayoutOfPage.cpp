/*
 * Reads and writes a captioned group of layouts, leaving the content of each layout to
 * LayoutOfPage.
 */
#include "composer/models/ListlayoutOfPage.h"

#include "composer/models/ComposerJson.h"

ListlayoutOfPage ListlayoutOfPage::fromJson(const Json &json)
{
    return fromJson(JsonIn(json));
}

ListlayoutOfPage ListlayoutOfPage::fromJson(const JsonIn &in)
{
    in.requireObject();
    ListlayoutOfPage out;
    out.caption = in.string("caption");
    out.box_photos = in.integer("box_photos", 0);
    // Each entry becomes a layout object of its own, so the vector holds no null pointer after a
    // read.
    out.layouts_pages = in.list<LayoutOfPagePtr>("layouts_pages", [](const JsonIn &item) {
        return std::make_shared<LayoutOfPage>(LayoutOfPage::fromJson(item));
    });
    return out;
}

Json ListlayoutOfPage::toJson() const
{
    Json out = kvjson::objectWithRoom(3);
    kvjson::put(out, "caption", kvjson::text(caption));
    kvjson::put(out, "box_photos", box_photos);
    Json layouts = Json::array();
    // Null entries are left out, so the array can be shorter than the vector: layout, null, layout
    // is written as two entries.
    for (const auto &layout : layouts_pages)
        if (layout)
            layouts.push_back(layout->toJson());
    kvjson::put(out, "layouts_pages", std::move(layouts));
    return out;
}
