#include "utils/KvColorKernel.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define KV_KERNEL_X86 1
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// Exactness rests on every product and sum being rounded on its own: a fused
// multiply-add rounds once and moves sums across an integer.
#if defined(__FP_FAST_FMA) && !defined(__clang__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

inline unsigned red(quint32 px)
{
    return (px >> 16) & 0xFFu;
}
inline unsigned green(quint32 px)
{
    return (px >> 8) & 0xFFu;
}
inline unsigned blue(quint32 px)
{
    return px & 0xFFu;
}
inline unsigned alpha(quint32 px)
{
    return px >> 24;
}

// Clamp to 0..255, then truncate. Callers never pass NaN (were one
// passed, the registers' form gives 0).
//
// Without branches: written as two comparisons, the compiler keeps them as
// jumps, and on a photo with fine grain a matrix that takes many values
// past 0 or 255 misses them so often that the loop takes up to three times
// as long as with one that never clamps.
inline unsigned toChannel(double v)
{
#if defined(__SSE2__)
    __m128d x = _mm_max_sd(_mm_set_sd(v), _mm_setzero_pd());
    x = _mm_min_sd(x, _mm_set_sd(255.0));
    return static_cast<unsigned>(_mm_cvtsd_f64(x));
#else
    if (v < 0.0)
        v = 0.0;
    if (v > 255.0)
        v = 255.0;
    return static_cast<unsigned>(v);
#endif
}

} // namespace

// Everything a level needs, prepared once per matrix.
struct KvColorKernel::Plan {
    Matrix m{};
    bool hasAlpha = false;

    // -- byte tables (the level without vector registers)
    // All colour channels depend on one input each (and alpha, when there is
    // one, too): one byte lookup per channel.
    bool allLookups = false;
    int lookupInput[4] = {0, 1, 2, 3};
    unsigned char lut[4][256];
    // Product tables by input channel: products[k][v] holds m[c][k] * v for
    // the four output channels c, the very products the formula forms, in
    // lanes B, G, R, A.
    alignas(32) double products[4][256][4];
    alignas(32) double alphaTerm[4]; // m[c][3] * 255 for images without alpha
    alignas(32) double offset[4];

    // -- vector levels: coefficients by output channel (R, G, B, A)
    double coef[4][5];
    // Without alpha, m[c][3] * 255; a term that is zero for every channel is
    // left out (see addsConstTerm).
    double constTerm[4];
    bool addsConstTerm = false;
};

KvColorKernel::Level KvColorKernel::best()
{
#if defined(KV_KERNEL_X86)
    static const Level level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2"))
            return Level::Avx512;
        if (__builtin_cpu_supports("avx2"))
            return Level::Avx2;
        return Level::Tables;
    }();
    return level;
#else
    return Level::Tables;
#endif
}

bool KvColorKernel::supported(Level level)
{
    return static_cast<int>(level) <= static_cast<int>(best());
}

const char *KvColorKernel::name(Level level)
{
    switch (level) {
    case Level::Avx512:
        return "avx512";
    case Level::Avx2:
        return "avx2";
    case Level::Tables:
        break;
    }
    return "tables";
}

bool KvColorKernel::usable(const Matrix &m)
{
    // The vector levels truncate to int before clamping, so every sum must
    // stay well inside the int range; no real filter is anywhere near it.
    if (!std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); }))
        return false;
    for (int c = 0; c < 4; ++c) {
        const double bound =
            (std::fabs(m[5 * c]) + std::fabs(m[5 * c + 1]) + std::fabs(m[5 * c + 2]) + std::fabs(m[5 * c + 3])) * 255.0
            + std::fabs(m[5 * c + 4]);
        if (!(bound < 1e9))
            return false;
    }
    return true;
}

namespace {

// Local, so that the row loop below inlines it: an exported function of a
// shared library is called, not inlined, once per pixel.
inline quint32 kernelFormulaPixel(quint32 pixel, const KvColorKernel::Matrix &m, bool hasAlpha)
{
    const double r = red(pixel);
    const double g = green(pixel);
    const double b = blue(pixel);
    const double a = hasAlpha ? alpha(pixel) : 255.0;
    unsigned out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = toChannel(m[5 * c] * r + m[5 * c + 1] * g + m[5 * c + 2] * b + m[5 * c + 3] * a + m[5 * c + 4]);
    return ((hasAlpha ? out[3] : 255u) << 24) | (out[0] << 16) | (out[1] << 8) | out[2];
}

} // namespace

quint32 KvColorKernel::formula(quint32 pixel, const Matrix &m, bool hasAlpha)
{
    return kernelFormulaPixel(pixel, m, hasAlpha);
}

namespace {

// The formula over rows, with the matrix in locals (the stores into the rows
// cannot then be taken to change it) and the alpha case fixed, so that an
// opaque picture's alpha row, always 255, is left out.
template<bool HasAlpha>
void formulaRows(uchar *bits, qsizetype bytesPerLine, int width, int height, const KvColorKernel::Matrix &matrix)
{
    const KvColorKernel::Matrix m = matrix;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + y * bytesPerLine);
        for (int x = 0; x < width; ++x)
            line[x] = kernelFormulaPixel(line[x], m, HasAlpha);
    }
}

} // namespace

void KvColorKernel::runFormula(uchar *bits, qsizetype bytesPerLine, int width, int height, const Matrix &m,
                               bool hasAlpha)
{
    if (hasAlpha)
        formulaRows<true>(bits, bytesPerLine, width, height, m);
    else
        formulaRows<false>(bits, bytesPerLine, width, height, m);
}

namespace {

using Plan = KvColorKernel::Plan;

// ---- byte tables

void buildTables(Plan &plan)
{
    const auto &m = plan.m;
    const bool hasAlpha = plan.hasAlpha;
    const int outRows = hasAlpha ? 4 : 3;
    const int varInputs = hasAlpha ? 4 : 3;
    plan.allLookups = true;
    for (int c = 0; c < outRows; ++c) {
        int nonZero = 0;
        int input = c;
        for (int k = 0; k < varInputs; ++k) {
            if (m[5 * c + k] != 0.0) {
                ++nonZero;
                input = k;
            }
        }
        if (nonZero > 1) {
            plan.allLookups = false;
            continue;
        }
        plan.lookupInput[c] = input;
        for (unsigned v = 0; v < 256; ++v) {
            // The other terms are zero products whatever their inputs (with
            // the same sign of zero), so the formula with those inputs at 0
            // gives every value.
            unsigned ch[4] = {0, 0, 0, 255};
            ch[input] = v;
            const quint32 probe = ((hasAlpha ? ch[3] : 255u) << 24) | (ch[0] << 16) | (ch[1] << 8) | ch[2];
            const quint32 out = KvColorKernel::formula(probe, m, hasAlpha);
            const unsigned shifts[4] = {16, 8, 0, 24};
            plan.lut[c][v] = static_cast<unsigned char>((out >> shifts[c]) & 0xFFu);
        }
    }
    // Without alpha the A lane must come out 255: zero products, 255 from
    // the alpha term, no offset.
    const bool a = hasAlpha;
    for (int k = 0; k < 4; ++k) {
        for (int v = 0; v < 256; ++v) {
            plan.products[k][v][0] = m[10 + k] * v;
            plan.products[k][v][1] = m[5 + k] * v;
            plan.products[k][v][2] = m[k] * v;
            plan.products[k][v][3] = a ? m[15 + k] * v : 0.0;
        }
    }
    const double alphaTerm[4] = {m[13] * 255.0, m[8] * 255.0, m[3] * 255.0, a ? m[18] * 255.0 : 255.0};
    const double offset[4] = {m[14], m[9], m[4], a ? m[19] : 0.0};
    std::copy(alphaTerm, alphaTerm + 4, plan.alphaTerm);
    std::copy(offset, offset + 4, plan.offset);
}

template <bool HasAlpha>
void runLookups(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1)
{
    const unsigned char *lr = plan.lut[0];
    const unsigned char *lg = plan.lut[1];
    const unsigned char *lb = plan.lut[2];
    const unsigned char *la = plan.lut[3];
    const int kr = plan.lookupInput[0], kg = plan.lookupInput[1], kb = plan.lookupInput[2], ka = plan.lookupInput[3];
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const quint32 px = line[x];
            const unsigned in[4] = {red(px), green(px), blue(px), alpha(px)};
            const unsigned a = HasAlpha ? la[in[ka]] : 255u;
            line[x] = (a << 24) | (unsigned(lr[in[kr]]) << 16) | (unsigned(lg[in[kg]]) << 8) | lb[in[kb]];
        }
    }
}

template <bool HasAlpha>
void runProducts(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1)
{
#if defined(__SSE2__)
    const __m128d offLo = _mm_load_pd(plan.offset);
    const __m128d offHi = _mm_load_pd(plan.offset + 2);
    const __m128d alphaLo = _mm_load_pd(plan.alphaTerm);
    const __m128d alphaHi = _mm_load_pd(plan.alphaTerm + 2);
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const quint32 px = line[x];
            const double *pr = plan.products[0][red(px)];
            const double *pg = plan.products[1][green(px)];
            const double *pb = plan.products[2][blue(px)];
            __m128d lo = _mm_add_pd(_mm_load_pd(pr), _mm_load_pd(pg));
            __m128d hi = _mm_add_pd(_mm_load_pd(pr + 2), _mm_load_pd(pg + 2));
            lo = _mm_add_pd(lo, _mm_load_pd(pb));
            hi = _mm_add_pd(hi, _mm_load_pd(pb + 2));
            if constexpr (HasAlpha) {
                const double *pa = plan.products[3][alpha(px)];
                lo = _mm_add_pd(lo, _mm_load_pd(pa));
                hi = _mm_add_pd(hi, _mm_load_pd(pa + 2));
            } else {
                lo = _mm_add_pd(lo, alphaLo);
                hi = _mm_add_pd(hi, alphaHi);
            }
            lo = _mm_add_pd(lo, offLo);
            hi = _mm_add_pd(hi, offHi);
            // Truncate, then let the saturating packs clamp to 0..255: the
            // same channel as clamping first for sums inside the int range
            // (checked by usable()), and no branches.
            const __m128i ints = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
            const __m128i words = _mm_packs_epi32(ints, ints);
            line[x] = static_cast<quint32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        }
    }
#else
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + bytesPerLine * y);
        for (int x = 0; x < width; ++x) {
            const quint32 px = line[x];
            const double *pr = plan.products[0][red(px)];
            const double *pg = plan.products[1][green(px)];
            const double *pb = plan.products[2][blue(px)];
            const double *pa = HasAlpha ? plan.products[3][alpha(px)] : plan.alphaTerm;
            unsigned out[4];
            for (int lane = 0; lane < 4; ++lane) {
                double s = pr[lane] + pg[lane];
                s = s + pb[lane];
                s = s + pa[lane];
                s = s + plan.offset[lane];
                out[lane] = toChannel(s);
            }
            line[x] = (out[3] << 24) | (out[2] << 16) | (out[1] << 8) | out[0];
        }
    }
#endif
}

void runTables(const Plan &plan, uchar *bits, qsizetype bpl, int width, int y0, int y1)
{
    if (plan.allLookups)
        plan.hasAlpha ? runLookups<true>(plan, bits, bpl, width, y0, y1)
                      : runLookups<false>(plan, bits, bpl, width, y0, y1);
    else
        plan.hasAlpha ? runProducts<true>(plan, bits, bpl, width, y0, y1)
                      : runProducts<false>(plan, bits, bpl, width, y0, y1);
}

// The pixels left over at the end of a row, by the formula itself.
void runTail(const Plan &plan, quint32 *line, int from, int width)
{
    for (int x = from; x < width; ++x)
        line[x] = KvColorKernel::formula(line[x], plan.m, plan.hasAlpha);
}

#if defined(KV_KERNEL_X86)

// ---- 512-bit registers: eight pixels, eight doubles per channel.
//
// For each output channel: s = c0*R; s += c1*G; s += c2*B; s += c3*A (or the
// constant c3*255 without alpha); s += c4. Leaving out a product whose
// coefficient is zero changes nothing but the sign of a zero sum, which
// clamps to 0 either way; every other operation is the formula's, so the
// result is bit-identical. Truncation happens before the clamp, which is the
// same for sums inside the int range (guaranteed by usable()).

// The masked conversions with every lane selected: the same instructions,
// without the undefined pass-through register GCC 12 warns about.
constexpr __mmask8 kAllLanes = 0xFF;

// One output channel of eight pixels, clamped to 0..255 in 32-bit lanes.
template <bool HasAlpha, bool ConstTerm>
__attribute__((target("avx512f,avx2"), always_inline)) inline __m256i
channel512(const __m512d *c, __m512d constTerm, __m512d r, __m512d g, __m512d b, __m512d a)
{
    __m512d s = _mm512_mul_pd(c[0], r);
    s = _mm512_add_pd(s, _mm512_mul_pd(c[1], g));
    s = _mm512_add_pd(s, _mm512_mul_pd(c[2], b));
    if constexpr (HasAlpha)
        s = _mm512_add_pd(s, _mm512_mul_pd(c[3], a));
    else if constexpr (ConstTerm)
        s = _mm512_add_pd(s, constTerm);
    s = _mm512_add_pd(s, c[4]);
    const __m256i v = _mm512_maskz_cvttpd_epi32(kAllLanes, s);
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

template <bool HasAlpha, bool ConstTerm>
__attribute__((target("avx512f,avx2"))) void runAvx512(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width,
                                                       int y0, int y1)
{
    __m512d c[4][5];
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < 5; ++k)
            c[ch][k] = _mm512_set1_pd(plan.coef[ch][k]);
    __m512d constTerm[4];
    for (int ch = 0; ch < 4; ++ch)
        constTerm[ch] = _mm512_set1_pd(plan.constTerm[ch]);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));

    const int vectorEnd = width & ~7;
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + bytesPerLine * y);
        for (int x = 0; x < vectorEnd; x += 8) {
            const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(line + x));
            const __m512d b = _mm512_maskz_cvtepi32_pd(kAllLanes, _mm256_and_si256(px, byteMask));
            const __m512d g = _mm512_maskz_cvtepi32_pd(kAllLanes, _mm256_and_si256(_mm256_srli_epi32(px, 8), byteMask));
            const __m512d r =
                _mm512_maskz_cvtepi32_pd(kAllLanes, _mm256_and_si256(_mm256_srli_epi32(px, 16), byteMask));
            __m512d a = _mm512_setzero_pd();
            if constexpr (HasAlpha)
                a = _mm512_maskz_cvtepi32_pd(kAllLanes, _mm256_srli_epi32(px, 24));
            const __m256i cr = channel512<HasAlpha, ConstTerm>(c[0], constTerm[0], r, g, b, a);
            const __m256i cg = channel512<HasAlpha, ConstTerm>(c[1], constTerm[1], r, g, b, a);
            const __m256i cb = channel512<HasAlpha, ConstTerm>(c[2], constTerm[2], r, g, b, a);
            __m256i out = _mm256_or_si256(_mm256_slli_epi32(cr, 16), _mm256_slli_epi32(cg, 8));
            out = _mm256_or_si256(out, cb);
            if constexpr (HasAlpha)
                out = _mm256_or_si256(out,
                                      _mm256_slli_epi32(channel512<true, false>(c[3], constTerm[3], r, g, b, a), 24));
            else
                out = _mm256_or_si256(out, opaque);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x), out);
        }
        runTail(plan, line, vectorEnd, width);
    }
}

// ---- 256-bit registers: four pixels, four doubles per channel; the same
// operations in the same order.

// One output channel of four pixels, clamped to 0..255 in 32-bit lanes.
template <bool HasAlpha, bool ConstTerm>
__attribute__((target("avx2"), always_inline)) inline __m128i channel256(const __m256d *c, __m256d constTerm, __m256d r,
                                                                         __m256d g, __m256d b, __m256d a)
{
    __m256d s = _mm256_mul_pd(c[0], r);
    s = _mm256_add_pd(s, _mm256_mul_pd(c[1], g));
    s = _mm256_add_pd(s, _mm256_mul_pd(c[2], b));
    if constexpr (HasAlpha)
        s = _mm256_add_pd(s, _mm256_mul_pd(c[3], a));
    else if constexpr (ConstTerm)
        s = _mm256_add_pd(s, constTerm);
    s = _mm256_add_pd(s, c[4]);
    const __m128i v = _mm256_cvttpd_epi32(s);
    return _mm_min_epi32(_mm_max_epi32(v, _mm_setzero_si128()), _mm_set1_epi32(255));
}

template <bool HasAlpha, bool ConstTerm>
__attribute__((target("avx2"))) void runAvx2(const Plan &plan, uchar *bits, qsizetype bytesPerLine, int width, int y0,
                                             int y1)
{
    __m256d c[4][5];
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < 5; ++k)
            c[ch][k] = _mm256_set1_pd(plan.coef[ch][k]);
    __m256d constTerm[4];
    for (int ch = 0; ch < 4; ++ch)
        constTerm[ch] = _mm256_set1_pd(plan.constTerm[ch]);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));

    const int vectorEnd = width & ~3;
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bits + bytesPerLine * y);
        for (int x = 0; x < vectorEnd; x += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x));
            const __m256d b = _mm256_cvtepi32_pd(_mm_and_si128(px, byteMask));
            const __m256d g = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, 8), byteMask));
            const __m256d r = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, 16), byteMask));
            __m256d a = _mm256_setzero_pd();
            if constexpr (HasAlpha)
                a = _mm256_cvtepi32_pd(_mm_srli_epi32(px, 24));
            const __m128i cr = channel256<HasAlpha, ConstTerm>(c[0], constTerm[0], r, g, b, a);
            const __m128i cg = channel256<HasAlpha, ConstTerm>(c[1], constTerm[1], r, g, b, a);
            const __m128i cb = channel256<HasAlpha, ConstTerm>(c[2], constTerm[2], r, g, b, a);
            __m128i out = _mm_or_si128(_mm_slli_epi32(cr, 16), _mm_slli_epi32(cg, 8));
            out = _mm_or_si128(out, cb);
            if constexpr (HasAlpha)
                out = _mm_or_si128(out, _mm_slli_epi32(channel256<true, false>(c[3], constTerm[3], r, g, b, a), 24));
            else
                out = _mm_or_si128(out, opaque);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), out);
        }
        runTail(plan, line, vectorEnd, width);
    }
}

#endif

} // namespace

KvColorKernel::KvColorKernel(const Matrix &m, bool hasAlpha, Level level)
    : m_level(supported(level) ? level : best()), m_plan(std::make_unique<Plan>())
{
    Plan &plan = *m_plan;
    plan.m = m;
    plan.hasAlpha = hasAlpha;
    if (m_level == Level::Tables) {
        buildTables(plan);
        return;
    }
    for (int ch = 0; ch < 4; ++ch) {
        for (int k = 0; k < 5; ++k)
            plan.coef[ch][k] = m[5 * ch + k];
        plan.constTerm[ch] = m[5 * ch + 3] * 255.0;
        if (!hasAlpha && ch < 3 && plan.constTerm[ch] != 0.0)
            plan.addsConstTerm = true;
    }
}

KvColorKernel::~KvColorKernel() = default;

void KvColorKernel::run(uchar *bits, qsizetype bytesPerLine, int width, int y0, int y1) const
{
    const Plan &plan = *m_plan;
#if defined(KV_KERNEL_X86)
    const bool a = plan.hasAlpha;
    const bool k = plan.addsConstTerm;
    switch (m_level) {
    case Level::Avx512:
        if (a)
            runAvx512<true, false>(plan, bits, bytesPerLine, width, y0, y1);
        else if (k)
            runAvx512<false, true>(plan, bits, bytesPerLine, width, y0, y1);
        else
            runAvx512<false, false>(plan, bits, bytesPerLine, width, y0, y1);
        return;
    case Level::Avx2:
        if (a)
            runAvx2<true, false>(plan, bits, bytesPerLine, width, y0, y1);
        else if (k)
            runAvx2<false, true>(plan, bits, bytesPerLine, width, y0, y1);
        else
            runAvx2<false, false>(plan, bits, bytesPerLine, width, y0, y1);
        return;
    case Level::Tables:
        break;
    }
#endif
    runTables(plan, bits, bytesPerLine, width, y0, y1);
}

void KvColorKernel::runThreaded(uchar *bits, qsizetype bytesPerLine, int width, int height, int threads) const
{
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Below a few rows per thread the start-up costs more than it saves.
    threads = std::clamp(threads, 1, std::max(1, height / 16));
    if (threads == 1) {
        run(bits, bytesPerLine, width, 0, height);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    const int chunk = (height + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int y0 = t * chunk;
        const int y1 = std::min(height, y0 + chunk);
        if (y0 >= y1)
            break;
        workers.emplace_back([this, bits, bytesPerLine, width, y0, y1] { run(bits, bytesPerLine, width, y0, y1); });
    }
    run(bits, bytesPerLine, width, 0, std::min(height, chunk));
    for (auto &t : workers)
        t.join();
}
