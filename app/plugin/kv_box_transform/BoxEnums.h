#pragma once

#include <string>

#include "plugin/kv_box_transform/Vector2.h"

struct Box;

// The handles of a box. A small value class rather than a bare enum so that
// the handle can answer for itself (anchor, opposite, which edges it moves)
// while still switching and comparing like an enum.
class HandlePosition {
public:
    enum Value { none, left, top, right, bottom, topLeft, topRight, bottomLeft, bottomRight };

    constexpr HandlePosition(Value v = none) : m_value(v) { }
    constexpr operator Value() const { return m_value; }

    bool isSide() const { return m_value == left || m_value == top || m_value == right || m_value == bottom; }
    bool isCorner() const { return m_value != none && !isSide(); }
    bool influencesLeft() const { return m_value == left || m_value == topLeft || m_value == bottomLeft; }
    bool influencesTop() const { return m_value == top || m_value == topLeft || m_value == topRight; }
    bool influencesRight() const { return m_value == right || m_value == topRight || m_value == bottomRight; }
    bool influencesBottom() const { return m_value == bottom || m_value == bottomLeft || m_value == bottomRight; }
    HandlePosition opposite() const;

    // The point of `box` that stays fixed while this handle is dragged.
    // Throws std::invalid_argument for none.
    Vector2 anchor(const Box &box) const;

    std::string name() const;
    std::string toString() const { return "HandlePosition." + name(); }

private:
    Value m_value;
};

class Flip {
public:
    enum Value { none, horizontal, vertical, diagonal };

    constexpr Flip(Value v = none) : m_value(v) { }
    constexpr operator Value() const { return m_value; }

    int horizontalValue() const { return (m_value == horizontal || m_value == diagonal) ? -1 : 1; }
    int verticalValue() const { return (m_value == vertical || m_value == diagonal) ? -1 : 1; }
    Flip influencedBy(Flip other) const;
    Flip operator*(Flip other) const { return influencedBy(other); }
    Flip operator*(Value other) const { return influencedBy(Flip(other)); }

    std::string toString() const;

private:
    Value m_value;
};

class ResizeMode {
public:
    enum Value { freeform, symmetric, scale, symmetricScale };

    constexpr ResizeMode(Value v = freeform) : m_value(v) { }
    constexpr operator Value() const { return m_value; }

    bool hasSymmetry() const { return m_value == symmetric || m_value == symmetricScale; }
    std::string toString() const;

private:
    Value m_value;
};

// Where the handles sit relative to the box's edges; the box view only ever
// centres them on the edges.
class HandleAlignment {
public:
    enum Value { center, inside, outside };

    constexpr HandleAlignment(Value v = center) : m_value(v) { }
    constexpr operator Value() const { return m_value; }
    std::string toString() const;

private:
    Value m_value;
};
