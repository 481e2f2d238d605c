#pragma once

#include <cstddef>
#include <functional>

// A point or a delta of the box engine. Coordinates are held in single
// precision on purpose: every point the engine makes is rounded to float when
// it is made, and read back widened to double. Results depend on this
// rounding, so never widen the storage.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(double px, double py) : x(static_cast<float>(px)), y(static_cast<float>(py)) { }

    double dx() const { return static_cast<double>(x); }
    double dy() const { return static_cast<double>(y); }

    // Difference computed in double and rounded to float again.
    Vector2 operator-(const Vector2 &o) const { return Vector2(dx() - o.dx(), dy() - o.dy()); }
    Vector2 operator*(double s) const { return Vector2(dx() * s, dy() * s); }

    double distanceSquaredTo(const Vector2 &o) const
    {
        const double ddx = dx() - o.dx();
        const double ddy = dy() - o.dy();
        return ddx * ddx + ddy * ddy;
    }

    bool operator==(const Vector2 &o) const { return x == o.x && y == o.y; }
};

template <> struct std::hash<Vector2> {
    std::size_t operator()(const Vector2 &v) const noexcept
    {
        const std::size_t a = std::hash<float>{}(v.x);
        return a ^ (std::hash<float>{}(v.y) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
