/*
 * Draws PNG pictures in memory from nothing but a name, so the same name gives the same picture.
 * pictureFor is the cached way in: it asks drawPicture, which picks a painter and size from the
 * start of the name. The painters compute each pixel by formula into rows of bytes, and the
 * helpers at the top wrap those rows as a PNG without an image library. The cache is the only
 * state that changes between calls, and a mutex guards it.
 */
#include "DemoImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The CRC-32 used by PNG, computed a byte at a time from a table built on first use. The value is
// inverted on entry and on exit, so passing an earlier result as crc continues that sum. Empty
// input returns crc unchanged, which is 0 by default.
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

// Appends the value with its highest byte first, as PNG and the zlib checksum require. A width of
// 240 becomes 00 00 00 F0.
void put32(std::string &out, uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why those two are joined first. The type must have four
// characters.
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
    // A stored block holds at most 65535 bytes, as its length field has 16 bits. A 240 by 180 RGB
    // picture has 180 * 721 = 129780 raw bytes and so takes two blocks, of 65535 and 64245. The
    // loop tests at the end, so empty input still gets the final block that a stream needs.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        out.push_back(char(last ? 1 : 0));
        // The length goes low byte first, followed by its bitwise complement, which decoders
        // compare with it.
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. Unlike the block lengths it is
    // written high byte first.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

} // namespace

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb &a, const Rgb &b, double t)
{
    // Clamping lets callers pass a ratio that leaves 0..1: the result then stays at one of the two
    // colours.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour of the given hue (0..1) with fixed saturation and value.
Rgb hueColour(double h, double s, double v)
{
    // HSV to RGB: i is the sixth of the colour circle and f the position inside it. A hue of 0.58
    // gives 3.48, so i is 3, f is 0.48 and blue is the strongest channel. A hue of exactly 1 gives
    // i = 6, which wraps to case 0, the same red as hue 0.
    const double i = std::floor(h * 6), f = h * 6 - i;
    const double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (int(i) % 6) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

} // namespace

// A small landscape, as a stand-in for a real photo: sky, sun, two rows of
// hills and a lake, with colours and shapes taken from the name.
std::string DemoImages::pngFor(const std::string &name, int width, int height)
{
    // Each byte of the checksum steers one feature: the lowest the hue, the next the shift of the
    // hills, the third the sun's place between 0.2 and 0.8 of the width. Bit 24 chooses evening or
    // day.
    const uint32_t h = crc32(reinterpret_cast<const unsigned char *>(name.data()), name.size());
    const double hue = (h & 0xFF) / 255.0;
    const double phase = ((h >> 8) & 0xFF) / 255.0 * 6.283;
    const double sunX = 0.2 + ((h >> 16) & 0xFF) / 255.0 * 0.6;
    const bool evening = (h >> 24) & 1;

    const Rgb skyTop = evening ? hueColour(std::fmod(hue + 0.75, 1.0), 0.55, 0.55) : hueColour(0.58, 0.55, 0.85);
    const Rgb skyLow = evening ? hueColour(0.07, 0.55, 1.0) : hueColour(0.55, 0.15, 1.0);
    const Rgb sun = evening ? Rgb{1.0, 0.78, 0.45} : Rgb{1.0, 0.96, 0.8};
    const Rgb far = hueColour(std::fmod(0.3 + hue * 0.25, 1.0), 0.35, evening ? 0.45 : 0.6);
    const Rgb near = hueColour(std::fmod(0.22 + hue * 0.3, 1.0), 0.6, evening ? 0.3 : 0.45);
    const Rgb water = hueColour(0.56, 0.5, evening ? 0.55 : 0.75);

    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        // Each PNG row starts with a filter byte; 0 means the pixels follow unfiltered.
        raw.push_back(0);
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            // The layers are painted back to front, each one overwriting c. The sky reaches its
            // lower colour at 0.6 of the height and keeps it below that.
            Rgb c = mix(skyTop, skyLow, v / 0.6);
            // Scaling by width / height measures both distances in picture heights, so the sun is
            // round in a wide picture. At a height of 180 the disc has a radius of about 16 pixels
            // and its glow ends at 36.
            const double dx = (u - sunX) * width / height, dy = v - 0.28;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < 0.09)
                c = sun;
            else if (d < 0.2)
                c = mix(sun, c, (d - 0.09) / 0.11);
            // v grows downwards, so a point lies in the hills when v is greater than the line. The
            // far line stays within 0.44 and 0.66, the near one within 0.59 and 0.77, so hills
            // always show above the lake at 0.86.
            const double farLine = 0.55 + 0.08 * std::sin(u * 5.0 + phase) + 0.03 * std::sin(u * 13.0 + phase * 2);
            const double nearLine = 0.68 + 0.07 * std::sin(u * 3.0 + phase * 1.7) + 0.02 * std::sin(u * 17.0);
            if (v > farLine)
                c = mix(far, skyLow, 0.15);
            if (v > nearLine)
                c = mix(near, far, (v - nearLine) * 0.5);
            if (v > 0.86) {
                // The sine makes slanted ripples. The ratio runs from -0.025 to 0.225, and mix
                // treats the negative part as 0.
                c = mix(water, skyLow, 0.25 * std::sin((x + y * 3) * 0.15) * 0.5 + 0.1);
            }
            raw.push_back(char(std::lround(std::clamp(c.r, 0.0, 1.0) * 255)));
            raw.push_back(char(std::lround(std::clamp(c.g, 0.0, 1.0) * 255)));
            raw.push_back(char(std::lround(std::clamp(c.b, 0.0, 1.0) * 255)));
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    // Eight bits per channel and colour type 2, RGB; the zeros are compression, filter and
    // interlace. The explicit length is needed because the string would otherwise end at the first
    // zero byte.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}

namespace {

// Packs RGBA pixels, row by row from the top, into a PNG. The vector must hold width * height * 4
// bytes; this is not checked.
std::string rgbaPng(int width, int height, const std::vector<uint8_t> &rgba)
{
    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 4));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.append(reinterpret_cast<const char *>(rgba.data()) + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    // Colour type 6 is RGB with alpha, matching the four bytes per pixel above.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}

// Rises from 0 at edge0 to 1 at edge1 with a soft start and end, and is 0.5 midway. The edges must
// differ, as their distance is a divisor. One minus this value gives shapes a smooth rim.
double smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Coverage of an ornament at (x, y) in a unit square centred at 0.
double ornament(const std::string &kind, double x, double y)
{
    // The kinds are tried in order, so a name with both heart and star draws a heart, and a name
    // with none of the three words gets the ring.
    const double r = std::sqrt(x * x + y * y);
    const double a = std::atan2(y, x);
    if (kind.find("heart") != std::string::npos) {
        // The curve is negative inside the heart and positive outside. y is flipped because
        // picture rows grow downwards. At the centre v is about -0.88, which gives full coverage.
        const double hx = x * 2.7, hy = -y * 2.7 + 0.2;
        const double v = std::pow(hx * hx + hy * hy - 1, 3) - hx * hx * hy * hy * hy;
        return 1 - smooth(-0.03, 0.03, v);
    }
    if (kind.find("star") != std::string::npos) {
        // k is 1 in five directions, one of them straight up, and 0 halfway between them. The rim
        // therefore swings between 0.46 and 0.22, and the cube keeps the points narrow.
        const double k = std::cos(5 * (a + M_PI / 2)) * 0.5 + 0.5;
        const double edge = 0.22 + 0.24 * std::pow(k, 3);
        return 1 - smooth(edge - 0.01, edge + 0.01, r);
    }
    if (kind.find("leaf") != std::string::npos) {
        // A branch of small leaves along an arc.
        double cover = 1 - smooth(0.006, 0.014, std::abs(r - 0.36)) * 1.0;
        // Cuts the circle to an arc before the leaves are added, so the leaves themselves are not
        // cut.
        cover *= (a > -2.6 && a < 0.5) ? 1 : 0;
        for (int i = 0; i < 7; ++i) {
            const double t = -2.4 + i * 0.45;
            const double cx = std::cos(t) * 0.36, cy = std::sin(t) * 0.36;
            const double dx = x - cx * 1.18, dy = y - cy * 1.18;
            // Turns the offset into the leaf's own axes, ex along the radius and ey across it. The
            // divisors are squared half-lengths, so a leaf reaches 0.06 outwards and 0.03
            // sideways.
            const double ex = dx * std::cos(t) + dy * std::sin(t), ey = -dx * std::sin(t) + dy * std::cos(t);
            cover = std::max(cover, 1 - smooth(0.9, 1.05, (ex * ex) / 0.0036 + (ey * ey) / 0.0009));
        }
        return cover;
    }
    // A ring with dots.
    double cover = 1 - smooth(0.008, 0.016, std::abs(r - 0.38));
    // Twelve dots, 30 degrees apart. They end at 0.46 + 0.026 = 0.486, just inside the picture's
    // edge at 0.5. Taking the maximum keeps coverage within 1 where shapes overlap.
    for (int i = 0; i < 12; ++i) {
        const double t = i * M_PI / 6;
        const double dx = x - std::cos(t) * 0.46, dy = y - std::sin(t) * 0.46;
        cover = std::max(cover, 1 - smooth(0.018, 0.026, std::sqrt(dx * dx + dy * dy)));
    }
    return cover;
}

} // namespace

// Chooses by words found anywhere in the name. Cover and paper give opaque 600 by 400 backgrounds,
// with cover winning if both occur; heart, star, ring and leaf give 256 by 256 ornaments on a
// transparent ground. Other names get a landscape.
std::string DemoImages::editorPicture(const std::string &name)
{
    const bool cover = name.find("cover") != std::string::npos;
    const bool paper = name.find("paper") != std::string::npos;
    if (cover || paper) {
        const int w = 600, h = 400;
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double fy = double(y) / h, fx = double(x) / w;
                double r, g, b;
                if (cover) {
                    // Warm sand fading into a sea blue, with a soft sun.
                    r = 243 - 120 * fy;
                    g = 233 - 70 * fy;
                    b = 220 - 10 * fy;
                    // The glow is 1 at its centre and falls to about 0.37 where the squared
                    // distance is 0.02. Even at the centre the colour moves only 60 percent
                    // towards the sun's.
                    const double sun = std::exp(-(std::pow(fx - 0.78, 2) + std::pow(fy - 0.28, 2)) / 0.02);
                    r += (255 - r) * sun * 0.6;
                    g += (236 - g) * sun * 0.6;
                    b += (200 - b) * sun * 0.6;
                } else {
                    // Darkens the paper towards its rim: 1 in the middle, 0.95 halfway along an
                    // edge and 0.9 in a corner.
                    const double v = 1 - 0.05 * (std::pow(fx - 0.5, 2) + std::pow(fy - 0.5, 2)) * 4;
                    r = 252 * v;
                    g = 248 * v;
                    b = 241 * v;
                }
                uint8_t *p = &px[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(std::clamp(r, 0.0, 255.0));
                p[1] = uint8_t(std::clamp(g, 0.0, 255.0));
                p[2] = uint8_t(std::clamp(b, 0.0, 255.0));
                p[3] = 255;
            }
        return rgbaPng(w, h, px);
    }
    // ornament has no test for ring, as that is its fallback. A new kind must be added both here
    // and there, or it will come out as a landscape.
    if (name.find("heart") == std::string::npos && name.find("star") == std::string::npos
        && name.find("ring") == std::string::npos && name.find("leaf") == std::string::npos)
        return pngFor(name);
    const int s = 256;
    std::vector<uint8_t> px(size_t(s) * s * 4);
    const bool heart = name.find("heart") != std::string::npos;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Adding 0.5 samples the middle of each pixel, so the range is -0.498 to 0.498 and the
            // shape sits evenly in the square.
            const double c = ornament(name, (x + 0.5) / s - 0.5, (y + 0.5) / s - 0.5);
            uint8_t *p = &px[(size_t(y) * s + x) * 4];
            // The colour is the same in every pixel, even where nothing shows, and only alpha
            // carries the shape. Soft rims then blend without a dark fringe.
            p[0] = heart ? 214 : 201;
            p[1] = heart ? 92 : 162;
            p[2] = heart ? 92 : 39;
            p[3] = uint8_t(std::clamp(c, 0.0, 1.0) * 255);
        }
    return rgbaPng(s, s, px);
}

namespace {

std::string drawPicture(const std::string &name)
{
    // rfind with position 0 matches only at the start of the name, so a folder name further inside
    // does not count.
    if (name.rfind("editor/", 0) == 0)
        return DemoImages::editorPicture(name);
    for (const char *large : {"catalog/", "products/", "messages/", "bench/"})
        if (name.rfind(large, 0) == 0)
            return DemoImages::pngFor(name, 240, 180);
    return DemoImages::pngFor(name);
}

} // namespace

std::string DemoImages::pictureFor(const std::string &name)
{
    // Each picture is drawn once: a client measured against the lab should
    // not wait for the lab's drawing.
    static std::mutex mutex;
    static std::map<std::string, std::string> drawn;
    {
        // The lock is released before drawing, so a slow picture does not hold up requests for
        // others.
        std::lock_guard lock(mutex);
        if (auto it = drawn.find(name); it != drawn.end())
            return it->second;
    }
    std::string png = drawPicture(name);
    std::lock_guard lock(mutex);
    // Two threads may have drawn the same name at once. emplace keeps the entry that came first,
    // and both callers return that one. The returned copy is made while the lock is still held.
    // Entries are never removed.
    return drawn.emplace(name, std::move(png)).first->second;
}
