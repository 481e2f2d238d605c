/*
 * Writes a Json tree as compact text straight into a caller's string and takes an MD5 of that
 * text. dumpCompactInto empties the string and hands the tree to writeValue, which recurses
 * through arrays and objects and sends strings and keys to writeString. Values these writers don't
 * cover go to the library's own dump. md5OfCompactText runs the same path over a buffer kept per
 * thread, so the hash depends on every byte written here, member order included.
 */
#include "composer/models/ComposerJson.h"

#include <QCryptographicHash>

#include <charconv>
#include <cmath>

namespace kvjson {

namespace {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF): the same judgement the library's writer makes.
bool isValidUtf8(const unsigned char *s, size_t n)
{
    // The lead byte gives the number of following bytes and the range allowed for the first of
    // them; later ones need only 0x80 to 0xBF.
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        // Four lead bytes narrow this range: E0 80 80 would be an overlong form, ED A0 80 the
        // surrogate U+D800, F0 80 80 80 overlong again, and F4 90 80 80 would be U+110000.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            // Reached by 0x80 to 0xC1 and 0xF5 to 0xFF, none of which can start a character.
            return false;
        }
        // A sequence cut off by the end of the text fails before its missing bytes are read: E2 82
        // alone has extra 2 and n 2, and 0 + 2 >= 2.
        if (i + extra >= n)
            return false;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

void writeString(const std::string &s, std::string &out)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(s.data());
    // Plain ASCII needs no check. The first byte from 0x80 up starts a character, as only ASCII
    // precedes it, so one check from there to the end settles the whole string.
    for (size_t i = 0; i < s.size(); ++i) {
        if (bytes[i] >= 0x80 && !isValidUtf8(bytes + i, s.size() - i)) {
            // Rare: let the library apply its replacement rules.
            out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
            // The library's text already carries its quotes, so nothing may be added after it.
            return;
        }
        if (bytes[i] >= 0x80)
            break;
    }
    // Bytes that need no escape are copied in runs. For a"b the quote at 1 flushes "a", run
    // becomes 2, and the final append adds "b".
    out += '"';
    size_t run = 0; // start of the bytes not yet copied
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = bytes[i];
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(s, run, i - run);
        run = i + 1;
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
    out.append(s, run, s.size() - run);
    out += '"';
}

void writeValue(const Json &value, std::string &out)
{
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
        // The longest 64-bit integers take 20 characters, sign included, so to_chars cannot run
        // out of room.
        char buffer[24];
        const auto result = value.is_number_unsigned()
            ? std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>())
            : std::to_chars(buffer, buffer + sizeof buffer, value.get<std::int64_t>());
        out.append(buffer, size_t(result.ptr - buffer));
        return;
    }
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        // JSON has no infinity or NaN, and the library's to_chars accepts finite numbers only.
        if (!std::isfinite(number)) {
            out += "null";
            return;
        }
        char buffer[64];
        // The library's own conversion rather than std::to_chars: it writes 1.0 as "1.0", which is
        // read back as a float and not as an integer.
        const char *end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, number);
        out.append(buffer, size_t(end - buffer));
        return;
    }
    case Json::value_t::string:
        writeString(value.get_ref<const std::string &>(), out);
        return;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &item : value) {
            if (!first)
                out += ',';
            first = false;
            writeValue(item, out);
        }
        out += ']';
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        // Members are written in the order the object holds them, without sorting.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            writeString(it.key(), out);
            out += ':';
            writeValue(it.value(), out);
        }
        out += '}';
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void dumpCompactInto(const Json &json, std::string &out)
{
    // Clearing normally leaves the capacity in place, which is what makes reusing a buffer
    // worthwhile.
    out.clear();
    writeValue(json, out);
}

QString md5OfCompactText(const Json &json)
{
    // One buffer per thread, kept between snapshots.
    thread_local std::string buffer;
    dumpCompactInto(json, buffer);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The view reads the buffer in place, and the hash has taken in all its bytes once addData
    // returns, so the buffer may be released before the result is asked for.
    hash.addData(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
    // Don't hold on to a very large buffer forever.
    if (buffer.capacity() > (64u << 20))
        std::string().swap(buffer);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace kvjson
