/*
 * Compares, prints and hashes the results of moves and resizes. Equality and the hash read the
 * same fields, which keeps equal results usable as one key, while the text forms are for reading
 * and round what they show.
 */
#include "plugin/kv_box_transform/TransformResult.h"

std::string vectorText(const Vector2 &v)
{
    // One decimal place, so two deltas that print alike can still be unequal to operator==.
    return "Vector2(" + toFixedText(v.dx(), 1) + ", " + toFixedText(v.dy(), 1) + ")";
}

bool TransformResult::operator==(const TransformResult &o) const
{
    return rect == o.rect && oldBox == o.oldBox && delta == o.delta && flip == o.flip && resizeMode == o.resizeMode
        && rawSize == o.rawSize && minWidthReached == o.minWidthReached && maxWidthReached == o.maxWidthReached
        && minHeightReached == o.minHeightReached && maxHeightReached == o.maxHeightReached
        && largestBox == o.largestBox && handle == o.handle;
}

static std::string boolText(bool b)
{
    return b ? "true" : "false";
}

std::string ResizeResult::toString() const
{
    return "ResizeResult(rect: " + rect.toString() + ", oldBox: " + oldBox.toString() + ", flip: " + flip.toString()
        + ", resizeMode: " + resizeMode.toString() + ", delta: " + vectorText(delta)
        + ", rawSize: " + rawSize.toString() + ", minWidthReached: " + boolText(minWidthReached)
        + ", maxWidthReached: " + boolText(maxWidthReached) + ", minHeightReached: " + boolText(minHeightReached)
        + ", maxHeightReached: " + boolText(maxHeightReached) + ", largestBox: " + largestBox.toString()
        + ", handle: " + handle.toString() + ")";
}

std::string MoveResult::toString() const
{
    // Leaves out flip, resizeMode and the four limit flags, which carry no information for a move.
    return "MoveResult(rect: " + rect.toString() + ", oldBox: " + oldBox.toString() + ", delta: " + vectorText(delta)
        + ", rawSize: " + rawSize.toString() + ", largestBox: " + largestBox.toString()
        + ", handle: " + handle.toString() + ")";
}

std::size_t std::hash<TransformResult>::operator()(const TransformResult &r) const noexcept
{
    // A field left out of operator== must be left out here too, or equal results could hash
    // differently. The derived results add no fields, so hashing through the base misses nothing.
    std::size_t seed = std::hash<Box>{}(r.rect);
    seed = kvHashCombine(seed, std::hash<Box>{}(r.oldBox));
    seed = kvHashCombine(seed, std::hash<Vector2>{}(r.delta));
    seed = kvHashCombine(seed, static_cast<std::size_t>(r.flip));
    seed = kvHashCombine(seed, static_cast<std::size_t>(r.resizeMode));
    seed = kvHashCombine(seed, std::hash<Dimension>{}(r.rawSize));
    // Packs the four flags into one number from 0 to 15, distinct for each combination:
    // minWidthReached with maxHeightReached gives 9.
    seed = kvHashCombine(seed,
                         (r.minWidthReached ? 1u : 0u) | (r.maxWidthReached ? 2u : 0u) | (r.minHeightReached ? 4u : 0u)
                             | (r.maxHeightReached ? 8u : 0u));
    seed = kvHashCombine(seed, std::hash<Box>{}(r.largestBox));
    return kvHashCombine(seed, static_cast<std::size_t>(r.handle));
}
