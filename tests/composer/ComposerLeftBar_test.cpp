// Which tools the editor's left bar offers for the page on show, in order,
// and which of them the page's graphic layout may refuse.

#include "composer/widgets/ComposerLeftBar.h"
#include "services/models/KvBackendCodes.h"

#include <gtest/gtest.h>

namespace {

using Offer = ComposerLeftBar::Offer;

// The panels' codes, joined, with a "!" after those the fixed layout checks.
QString tools(const Offer &offer)
{
    QStringList out;
    for (const ComposerLeftBar::Entry &e : ComposerLeftBar::entriesFor(offer))
        out << QString::number(qint64(e.panel)) + (e.fixedLayoutCheck ? QStringLiteral("!") : QString());
    return out.join(QLatin1Char(' '));
}

Offer offer(bool firstPage, qint64 cover, std::initializer_list<const char *> has, size_t subThemes = 0,
            qint64 photoType = KvPhotoType::Composed)
{
    Offer o;
    o.firstPage = firstPage;
    o.variantCover = cover;
    o.photoType = photoType;
    o.subThemes = subThemes;
    for (const char *h : has) {
        const QLatin1String name(h);
        o.coverLayouts |= name == QLatin1String("coverLayouts");
        o.pageLayouts |= name == QLatin1String("pageLayouts");
        o.coverBackgrounds |= name == QLatin1String("coverBackgrounds");
        o.themes |= name == QLatin1String("themes");
        o.quotes |= name == QLatin1String("quotes");
        o.designs |= name == QLatin1String("designs");
    }
    return o;
}

} // namespace

TEST(ComposerLeftBar, ThePageDecidesTheTools)
{
    const std::pair<Offer, const char *> cases[] = {
        // Photos and text always; everything else only when the design has it.
        {offer(false, 0, {}), "1 6!"},
        {offer(false, 0, {"pageLayouts", "quotes", "designs"}), "1 3 6! 7! 8!"},
        // A cover variant's first page lays out the cover and offers its backgrounds.
        {offer(true, 1, {"pageLayouts", "coverBackgrounds"}), "1 2 4! 6!"},
        // A garment's first page has cover layouts when its design holds some.
        {offer(true, 0, {"pageLayouts", "coverLayouts"}, 0, KvPhotoType::Garment), "1 2 6!"},
        {offer(true, 0, {"pageLayouts"}, 0, KvPhotoType::Garment), "1 3 6!"},
        // Theme backgrounds: inner pages with sub-themes; a first page without
        // a cover of its own with sub-themes or themes; a cover variant
        // without cover backgrounds with sub-themes.
        {offer(false, 0, {}, 2), "1 5! 6!"},
        {offer(false, 0, {"themes"}), "1 6!"},
        {offer(true, 0, {"themes"}), "1 5! 6!"},
        {offer(true, 1, {}, 2), "1 2 5! 6!"},
        {offer(true, 1, {"coverBackgrounds"}, 2), "1 2 4! 6!"},
    };
    for (const auto &[o, expected] : cases)
        EXPECT_EQ(tools(o), QLatin1String(expected))
            << "first " << o.firstPage << " cover " << o.variantCover << " sub-themes " << o.subThemes;
}
