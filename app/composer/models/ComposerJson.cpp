#include "composer/models/ComposerJson.h"

#include <QCryptographicHash>

namespace composerjson {

void dumpCompactInto(const Json &json, std::string &out)
{
    out.clear();
    // Same serializer and settings as kvjson::dumpCompact: compact, UTF-8
    // kept as is, invalid UTF-8 replaced rather than thrown.
    nlohmann::detail::serializer<Json> serializer(nlohmann::detail::output_adapter<char>(out), ' ',
                                                  Json::error_handler_t::replace);
    serializer.dump(json, false, false, 0);
}

QString md5OfCompactText(const Json &json)
{
    // One buffer per thread, kept between snapshots.
    thread_local std::string buffer;
    dumpCompactInto(json, buffer);
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
    // Don't hold on to a very large buffer forever.
    if (buffer.capacity() > (64u << 20))
        std::string().swap(buffer);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace composerjson
