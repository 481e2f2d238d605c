#include "DemoImages.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

uint32_t crc32(const unsigned char *data, size_t len, uint32_t crc = 0)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < len; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::string &out, uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void chunk(std::string &out, const char *type, const std::string &data)
{
    put32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put32(out, crc32(reinterpret_cast<const unsigned char *>(body.data()), body.size()));
}

// zlib stream made of stored (uncompressed) deflate blocks: no compressor is
// needed for pictures this small.
std::string zlibStored(const std::string &raw)
{
    std::string out;
    out.push_back(char(0x78));
    out.push_back(char(0x01));
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

} // namespace

std::string DemoImages::pngFor(const std::string &name, int width, int height)
{
    uint32_t h = crc32(reinterpret_cast<const unsigned char *>(name.data()), name.size());
    const unsigned char r1 = 60 + (h & 0x7F), g1 = 60 + ((h >> 8) & 0x7F), b1 = 60 + ((h >> 16) & 0x7F);
    const unsigned char r2 = 255 - r1 / 2, g2 = 255 - g1 / 2, b2 = 255 - b1 / 2;
    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            // A diagonal band over a plain background, so pictures are told apart.
            const bool band = ((x + y) / 12) % 3 == 0;
            raw.push_back(char(band ? r2 : r1));
            raw.push_back(char(band ? g2 : g1));
            raw.push_back(char(band ? b2 : b1));
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}
