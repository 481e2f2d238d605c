/*
 * Turns one dragged record into MIME data and back. The record's type picks the MIME format on the
 * way out, and the format found picks the type to build on the way in, so both sides must pair
 * them alike. The hotspot travels under a format of its own and is read separately from the
 * record.
 */
#include "composer/ComposerMime.h"

#include "utils/KvJson.h"

#include <QMimeData>

namespace composermime {

namespace {

struct Encoded {
    const char *type;
    Json json;
};

Encoded encodeRecord(const Payload &payload)
{
    return std::visit(
        [](const auto &record) -> Encoded {
            using T = std::decay_t<decltype(record)>;
            // The last branch takes whatever the tests above it leave, today ThemeBackground
            // alone; a type added to Payload needs its own branch and its own format in decode and
            // carriesPayload.
            if constexpr (std::is_same_v<T, KvPhoto>)
                return {kPhoto, record.toJson()};
            else if constexpr (std::is_same_v<T, ItemsDetailDesign>) {
                // The catalogue type is not part of the record's JSON.
                Json json = Json::object();
                json["type"] = record.id_design_type;
                json["item"] = record.toJson();
                return {kDesign, std::move(json)};
            } else if constexpr (std::is_same_v<T, LayoutOfPage>)
                return {kLayout, record.toJson()};
            else
                return {kBackground, record.toJson()};
        },
        payload);
}

} // namespace

QMimeData *encode(const Payload &payload, QPoint hotspot)
{
    auto *data = new QMimeData;
    Encoded encoded = encodeRecord(payload);
    data->setData(QString::fromLatin1(encoded.type), kvjson::dumpBytes(encoded.json));
    data->setData(QString::fromLatin1(kHotspot),
                  QByteArray::number(hotspot.x()) + ',' + QByteArray::number(hotspot.y()));
    return data;
}

std::optional<Payload> decode(const QMimeData &data)
{
    try {
        // The first format present decides: if its JSON does not parse, the result is none and the
        // later formats are not tried.
        if (data.hasFormat(QString::fromLatin1(kPhoto)))
            return KvPhoto::fromJson(kvjson::parse(data.data(QString::fromLatin1(kPhoto))));
        if (data.hasFormat(QString::fromLatin1(kDesign))) {
            const Json json = kvjson::parse(data.data(QString::fromLatin1(kDesign)));
            // A missing or non-integer type is read as 2, so the design still decodes.
            const Json type = json.value("type", Json(2));
            const Json item = json.value("item", Json::object());
            return ItemsDetailDesign::fromJson(item, type.is_number_integer() ? type.get<qint64>() : 2);
        }
        if (data.hasFormat(QString::fromLatin1(kLayout)))
            return LayoutOfPage::fromJson(kvjson::parse(data.data(QString::fromLatin1(kLayout))));
        if (data.hasFormat(QString::fromLatin1(kBackground)))
            return ThemeBackground::fromJson(kvjson::parse(data.data(QString::fromLatin1(kBackground))));
    } catch (const std::exception &) {
        // A payload that does not read is no payload of ours.
    }
    return std::nullopt;
}

QPoint hotspot(const QMimeData &data)
{
    // Without the format the data is empty and splits into a single part, which gives the origin;
    // "12,-3" gives (12, -3).
    const QList<QByteArray> parts = data.data(QString::fromLatin1(kHotspot)).split(',');
    if (parts.size() != 2)
        return {};
    return {parts[0].toInt(), parts[1].toInt()};
}

bool carriesPayload(const QMimeData &data)
{
    // Looks at the formats alone and parses nothing, so decode can still return none after a true
    // here.
    for (const char *type : {kPhoto, kDesign, kLayout, kBackground})
        if (data.hasFormat(QString::fromLatin1(type)))
            return true;
    return false;
}

} // namespace composermime
