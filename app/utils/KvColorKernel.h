#pragma once

#include <QtGlobal>

#include <array>
#include <memory>

// Applies a 4 x 5 colour matrix to rows of 32-bit pixels (QRgb words: B, G, R,
// A bytes in memory), giving exactly what the defining formula gives for every
// colour: each output channel is the left-to-right double sum
// m0*R + m1*G + m2*B + m3*A + m4, clamped to 0..255 and truncated.
//
// The work is picked once per process from what the processor offers: eight
// pixels per step in 512-bit registers, four in 256-bit ones, or byte tables
// where neither exists. Each path forms the same IEEE products and sums in the
// same order as the formula, so all of them agree bit for bit.
class KvColorKernel {
public:
    using Matrix = std::array<double, 20>;

    enum class Level { Tables, Avx2, Avx512 };

    // The fastest level this processor runs.
    static Level best();
    static bool supported(Level level);
    static const char *name(Level level);

    // False for a matrix the kernel cannot take (NaN, infinity, sums beyond
    // the int range).
    static bool usable(const Matrix &m);

    // One pixel by the formula itself (the reference every level matches).
    static quint32 formula(quint32 pixel, const Matrix &m, bool hasAlpha);
    // Every pixel of the rows through the formula, as a plain loop with the
    // formula inlined (the baseline the levels are measured against).
    static void runFormula(uchar *bits, qsizetype bytesPerLine, int width, int height, const Matrix &m,
                           bool hasAlpha);

    // `hasAlpha` false: the input alpha counts as 255 and the output alpha is
    // 255. The matrix must be usable; a level the processor lacks falls back
    // to the best one it has.
    KvColorKernel(const Matrix &m, bool hasAlpha, Level level = best());
    ~KvColorKernel();
    KvColorKernel(const KvColorKernel &) = delete;
    KvColorKernel &operator=(const KvColorKernel &) = delete;

    Level level() const { return m_level; }

    // Rows y0 (included) to y1 (excluded) of `width` pixels, in place.
    void run(uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1) const;
    // The same rows split over `threads` threads (0: one per core).
    void runThreaded(uchar *bits, qsizetype bytesPerLine, int width, int height, int threads) const;

    struct Plan;

private:
    Level m_level;
    std::unique_ptr<Plan> m_plan;
};
