/*
 * Rounds doubles, turns them into text and does the geometry of axis-aligned boxes. Rounding goes
 * through decimal text: fixedHalfAway writes out the exact binary value and rounds its digits,
 * roundToPrecision reads that text back as a number, and toFixedText hands it out, also for the
 * one-decimal toString of boxes and dimensions. The box functions keep no state and return new
 * values. Box::fromHandle is the counterpart of HandlePosition::anchor, which yields the fixed
 * point that a resized box is built from.
 */
#include "plugin/kv_box_transform/Box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Digits after the point needed to print `value` exactly: a double m * 2^e
// with e < 0 has exactly -e fractional binary digits, hence -e decimal ones.
int exactFractionDigits(double value)
{
    if (value == 0.0)
        return 0;
    int exp = 0;
    std::frexp(value, &exp); // value = f * 2^exp, 0.5 <= |f| < 1, f has 53 bits
    // An upper bound, since trailing zero bits count too: 24.5 has exp 5 and gives 48, though one
    // digit would do.
    const int fractionalBits = 53 - exp;
    // Large values go negative here and need no fraction digits. The smallest subnormal gives
    // 1126, but no double has more than 1074 fractional bits, so the cap loses nothing.
    return std::clamp(fractionalBits, 0, 1100);
}

// Fixed text rounded half away from zero from the exact value. Assumes a
// finite value below 1e21 in magnitude.
std::string fixedHalfAway(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 100);
    // At least one digit beyond `decimals` must be printed, because that digit decides the
    // rounding.
    const int precision = std::max(decimals + 1, exactFractionDigits(value));
    // The exact expansion: glibc prints every digit of the binary value.
    std::vector<char> buf(static_cast<std::size_t>(precision) + 40);
    std::snprintf(buf.data(), buf.size(), "%.*f", precision, value);
    std::string exact(buf.data());

    const bool negative = exact.front() == '-';
    std::string digits = negative ? exact.substr(1) : exact;
    const std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // The expansion is exact, so the first dropped digit settles the matter: '5' or more means at
    // least half. For 0.03125 at 4 decimals frac is "03125", the last '5' rounds up, and "0312"
    // becomes "0313".
    frac.resize(static_cast<std::size_t>(decimals) + 1, '0');
    const bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
    frac.resize(static_cast<std::size_t>(decimals));

    // Integer and fraction digits are joined without the point so that a carry can run from one
    // into the other.
    std::string all = intPart + frac;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0) {
            if (all[static_cast<std::size_t>(i)] == '9') {
                all[static_cast<std::size_t>(i)] = '0';
                --i;
            } else {
                ++all[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran off the front: 9.96 at 1 decimal goes "99" to "00" to "100". The integer
        // length is therefore worked out afterwards, giving "10.0".
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    const std::size_t intLen = all.size() - static_cast<std::size_t>(decimals);
    std::string out = negative ? "-" : "";
    out += all.substr(0, intLen);
    if (decimals > 0)
        out += "." + all.substr(intLen);
    return out;
}

} // namespace

double roundToPrecision(double value, int decimals)
{
    // Keeps fixedHalfAway within its stated range; its buffer leaves 40 characters for sign,
    // integer digits, point and terminator.
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return value;
    const std::string text = fixedHalfAway(value, decimals);
    return std::strtod(text.c_str(), nullptr);
}

std::string toFixedText(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return doubleText(value);
    return fixedHalfAway(value, decimals);
}

std::string doubleText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Zero must be caught before the magnitude test below, which would send it to the scientific
    // branch as "0e+0".
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    const double mag = std::fabs(value);
    if (mag >= 1e21 || mag < 1e-6) {
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        std::string s(buf, res.ptr);
        // "1.5e-07" -> "1.5e-7", "1e+21" stays.
        const std::size_t e = s.find('e');
        std::string mant = s.substr(0, e);
        std::string exp = s.substr(e + 1);
        const char sign = exp[0];
        exp = exp.substr(1);
        // to_chars writes at least two exponent digits. The last one is kept even if it is a zero.
        while (exp.size() > 1 && exp[0] == '0')
            exp.erase(exp.begin());
        return mant + "e" + sign + exp;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos)
        s += ".0";
    return s;
}

std::string Dimension::toString() const
{
    return "Dimension(" + toFixedText(width, 1) + ", " + toFixedText(height, 1) + ")";
}

// The minimums are infinite too, so this is a marker and not a set of limits to clamp with.
// BoxTransformer::resize swaps it for 0 to infinity before use.
Constraints Constraints::unconstrained()
{
    return {kInf, kInf, kInf, kInf};
}

bool Constraints::isUnconstrained() const
{
    return minWidth == kInf && maxWidth == kInf && minHeight == kInf && maxHeight == kInf;
}

std::string Constraints::toString() const
{
    return "Constraints(minWidth: " + doubleText(minWidth) + ", maxWidth: " + doubleText(maxWidth)
        + ", minHeight: " + doubleText(minHeight) + ", maxHeight: " + doubleText(maxHeight) + ")";
}

Box Box::fromCenter(const Vector2 &center, double width, double height)
{
    const double cx = center.dx();
    const double cy = center.dy();
    return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

// `origin` is the point opposite the handle, so the box extends from it towards the handle. With
// origin (100, 50), topLeft and size 30 x 20 the result is 70, 30, 100, 50. For a side handle the
// origin is the middle of the opposite edge, and the other dimension spreads evenly around it.
Box Box::fromHandle(const Vector2 &origin, HandlePosition handle, double w, double h)
{
    const double x = origin.dx();
    const double y = origin.dy();
    double l = 0;
    double t = 0;
    switch (handle) {
    case HandlePosition::bottomRight:
        l = x;
        t = y;
        break;
    case HandlePosition::bottomLeft:
        l = x - w;
        t = y;
        break;
    case HandlePosition::topRight:
        l = x;
        t = y - h;
        break;
    case HandlePosition::topLeft:
        l = x - w;
        t = y - h;
        break;
    case HandlePosition::bottom:
        l = x - w / 2;
        t = y;
        break;
    case HandlePosition::right:
        l = x;
        t = y - h / 2;
        break;
    case HandlePosition::top:
        l = x - w / 2;
        t = y - h;
        break;
    case HandlePosition::left:
        l = x - w;
        t = y - h / 2;
        break;
    case HandlePosition::none:
        throw std::invalid_argument("HandlePosition.none is not supported!");
    }
    return {l, t, l + w, t + h};
}

// A zero side gives 1.0 instead of an infinite or NaN ratio; a negative side passes through and
// can make the ratio negative.
double Box::safeAspectRatio() const
{
    const double w = width();
    const double h = height();
    if (w == 0.0 || h == 0.0)
        return 1.0;
    return w / h;
}

Box Box::containOther(const Box &other) const
{
    const double ow = other.width();
    const double oh = other.height();
    const double w = std::fabs(ow);
    const double h = std::fabs(oh);
    // Sizes are compared as magnitudes and the sign is put back at the end, so a box with negative
    // width keeps its direction.
    const double sx = ow > 0 ? 1.0 : (ow < 0 ? -1.0 : 0.0);
    const double sy = oh > 0 ? 1.0 : (oh < 0 ? -1.0 : 0.0);
    const auto mx = kvMax;
    const auto mn = kvMin;
    // The outer max is applied last, so the left edge wins when `other` is too wide. Inside 0 to
    // 100, a box at 80 of width 30 moves to 70; one of width 150 starts at 0 and is cut to 100.
    const double l = mx(left, mn(mx(other.left, left), right - w));
    const double t = mx(top, mn(mx(other.top, top), bottom - h));
    const double nw = mn(width(), w);
    const double nh = mn(height(), h);
    return {l, t, l + nw * sx, t + nh * sy};
}

// Boxes that do not overlap give a negative size, not an empty box: 0 to 10 cut to 20 to 30 has
// left 20 and right 10.
Box Box::cutTo(const Box &o) const
{
    return {kvMax(left, o.left), kvMax(top, o.top), kvMin(right, o.right), kvMin(bottom, o.bottom)};
}

bool Box::isFinite() const
{
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
}

std::string Box::toString() const
{
    return "Box.fromLTRB(" + toFixedText(left, 1) + ", " + toFixedText(top, 1) + ", " + toFixedText(right, 1) + ", "
        + toFixedText(bottom, 1) + ")";
}

// Must agree with operator==, which takes 0.0 and -0.0 as equal; std::hash<double> gives equal
// values the same hash. The edges are chained, so their order matters.
std::size_t std::hash<Box>::operator()(const Box &b) const noexcept
{
    std::hash<double> h;
    std::size_t seed = h(b.left);
    seed = kvHashCombine(seed, h(b.top));
    seed = kvHashCombine(seed, h(b.right));
    return kvHashCombine(seed, h(b.bottom));
}

std::size_t std::hash<Dimension>::operator()(const Dimension &d) const noexcept
{
    std::hash<double> h;
    return kvHashCombine(h(d.width), h(d.height));
}
