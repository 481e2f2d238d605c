#include "utils/KvIds.h"

#include <QCryptographicHash>
#include <QFile>

#include <uuid/uuid.h>

namespace KvIds {

QString uuidV1()
{
    uuid_t id;
    // A non-zero result only means the clock sequence could not be shared
    // safely between processes; the identifier is still a valid v1 UUID.
    (void)uuid_generate_time_safe(id);
    char text[37];
    uuid_unparse_lower(id, text);
    return QString::fromLatin1(text);
}

std::optional<QString> md5OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray chunk;
    chunk.resize(1 << 20);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString toBase64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace KvIds
