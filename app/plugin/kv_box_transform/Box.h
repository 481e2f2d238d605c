#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "plugin/kv_box_transform/BoxEnums.h"
#include "plugin/kv_box_transform/Vector2.h"

// Rounds `value` to `decimals` places from the double's exact binary value,
// an exact half going away from zero (0.03125 -> 0.0313). Magnitudes of 1e21
// and more, infinities and NaN come back unchanged; a negative value that
// rounds to zero gives -0.0.
double roundToPrecision(double value, int decimals);

// Fixed-point text with exactly `decimals` places, rounded like
// roundToPrecision. Magnitudes of 1e21 and more use the general form.
std::string toFixedText(double value, int decimals);

// The usual text of a double: shortest form that reads back the same, with
// ".0" on whole numbers ("0.0", "24.5", "Infinity", "NaN", "1e+21").
std::string doubleText(double value);

struct Dimension {
    double width = 0.0;
    double height = 0.0;

    Dimension operator+(const Dimension &o) const { return {width + o.width, height + o.height}; }
    Dimension operator-(const Dimension &o) const { return {width - o.width, height - o.height}; }
    Dimension operator*(double s) const { return {width * s, height * s}; }
    bool operator==(const Dimension &o) const { return width == o.width && height == o.height; }
    std::string toString() const;
};

struct Constraints {
    double minWidth = 0.0;
    double maxWidth = 0.0;
    double minHeight = 0.0;
    double maxHeight = 0.0;

    // All four limits +infinity: what the box view always passes.
    static Constraints unconstrained();
    bool isUnconstrained() const;
    bool operator==(const Constraints &o) const = default;
    std::string toString() const;
};

// An axis-aligned box in canvas pixels. Nothing forbids a zero or negative
// width or height: the engine relies on negative sizes flowing through.
struct Box {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    static Box fromLTRB(double l, double t, double r, double b) { return Box{l, t, r, b}; }
    static Box fromCenter(const Vector2 &center, double width, double height);
    // The box of the given size whose anchor of `handle` lies on `origin`.
    // Throws std::invalid_argument for none.
    static Box fromHandle(const Vector2 &origin, HandlePosition handle, double width, double height);
    static Box fromHandle(const Vector2 &origin, HandlePosition handle, const Dimension &size)
    {
        return fromHandle(origin, handle, size.width, size.height);
    }

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    Dimension size() const { return {width(), height()}; }

    Vector2 topLeft() const { return {left, top}; }
    Vector2 topRight() const { return {right, top}; }
    Vector2 bottomLeft() const { return {left, bottom}; }
    Vector2 bottomRight() const { return {right, bottom}; }
    Vector2 topCenter() const { return {left + (right - left) / 2, top}; }
    Vector2 centerLeft() const { return {left, top + (bottom - top) / 2}; }
    Vector2 bottomCenter() const { return {left + (right - left) / 2, bottom}; }
    Vector2 centerRight() const { return {right, top + (bottom - top) / 2}; }
    Vector2 center() const { return {left + (right - left) / 2, top + (bottom - top) / 2}; }

    double safeAspectRatio() const;
    Box translate(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // `other` moved, and shrunk where too big, so that it lies inside this box.
    Box containOther(const Box &other) const;
    // Edge by edge intersection (larger left/top, smaller right/bottom).
    Box cutTo(const Box &other) const;
    bool isFinite() const;

    bool operator==(const Box &o) const = default;
    std::string toString() const;
};

template <> struct std::hash<Box> {
    std::size_t operator()(const Box &b) const noexcept;
};
template <> struct std::hash<Dimension> {
    std::size_t operator()(const Dimension &d) const noexcept;
};

// max and min that let NaN through (either operand NaN gives NaN) and order
// 0.0 above -0.0, so that odd inputs flow through the geometry predictably.
inline double kvMax(double a, double b)
{
    if (a != a || b != b)
        return a + b;
    if (a == b)
        return (a == 0.0 && std::signbit(a)) ? b : a;
    return a > b ? a : b;
}
inline double kvMin(double a, double b)
{
    if (a != a || b != b)
        return a + b;
    if (a == b)
        return (a == 0.0 && !std::signbit(a)) ? b : a;
    return a < b ? a : b;
}

// Combines hashes the way boost::hash_combine does.
inline std::size_t kvHashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
