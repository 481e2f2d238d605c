#include "theme/KvGlyphs.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <vector>

using KvGlyphs::Glyph;

namespace {

QImage drawn(Glyph glyph)
{
    return KvGlyphs::pixmap(glyph, 24, Qt::black, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

std::vector<Glyph> allGlyphs()
{
    std::vector<Glyph> out;
    for (int g = 0; g < int(Glyph::Count); ++g)
        out.push_back(Glyph(g));
    return out;
}

} // namespace

// A glyph that reaches the wrong drawing, or none, comes out blank or as a
// copy of another.
TEST(KvGlyphs, EveryGlyphDrawsItsOwnPicture)
{
    const std::vector<Glyph> glyphs = allGlyphs();
    std::vector<QImage> images;
    for (Glyph g : glyphs) {
        images.push_back(drawn(g));
        EXPECT_FALSE(blank(images.back())) << "blank glyph " << int(g);
    }
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b)
            EXPECT_NE(images[a], images[b])
                << "glyphs " << int(glyphs[a]) << " and " << int(glyphs[b]) << " look alike";
}

TEST(KvGlyphs, EditorNamesFindTheirGlyphsAndUnknownNamesGiveBlankIcons)
{
    EXPECT_EQ(KvGlyphs::editorGlyph(u"undo"), Glyph::EditorUndo);
    EXPECT_EQ(KvGlyphs::editorGlyph(u"align-vcenter"), Glyph::EditorAlignVCenter);
    EXPECT_EQ(KvGlyphs::editorGlyph(u"cart"), Glyph::EditorCart);
    // A glyph added after the others takes the style and names its row gives,
    // not those of the glyphs before it in the enum.
    EXPECT_EQ(KvGlyphs::editorGlyph(u"no-layout"), Glyph::EditorNoLayout);
    EXPECT_EQ(KvGlyphs::styleOf(Glyph::EditorNoLayout), KvGlyphs::Style::Editor);
    EXPECT_EQ(KvGlyphs::styleOf(Glyph::StyleNoBackground), KvGlyphs::Style::Styling);
    // Names of the other sets are not the toolbar's.
    EXPECT_EQ(KvGlyphs::editorGlyph(u"add-page"), std::nullopt);
    EXPECT_EQ(KvGlyphs::editorGlyph(u""), std::nullopt);

    // A table naming an icon the set lacks keeps the button's room.
    const QIcon unknown = KvGlyphs::editorIcon(QStringLiteral("nope"));
    ASSERT_FALSE(unknown.isNull());
    EXPECT_EQ(unknown.availableSizes(), KvGlyphs::editorIcon(QStringLiteral("home")).availableSizes());
    EXPECT_TRUE(blank(unknown.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32)));
    EXPECT_TRUE(blank(
        KvGlyphs::styleIcon(QStringLiteral("nope")).pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32)));
}

TEST(KvGlyphs, PanelsBorrowTheToolbarsIcons)
{
    const QColor grey(0x3D, 0x3D, 0x3D);
    const std::pair<const char *, const char *> borrowed[] = {
        {"bin", "trash"}, {"back", "prev"}, {"arrow-right", "next"}, {"arrow-down", "arrow-down"}};
    for (const auto &[panel, editor] : borrowed) {
        const QIcon mine = KvGlyphs::panelIcon(QString::fromLatin1(panel), grey);
        const QIcon theirs = KvGlyphs::editorIcon(QString::fromLatin1(editor), grey);
        EXPECT_EQ(mine.availableSizes(), theirs.availableSizes()) << panel;
        EXPECT_EQ(mine.pixmap(22, 22).toImage(), theirs.pixmap(22, 22).toImage()) << panel;
    }
    // The panel's own shadow is not the styling panels' one.
    EXPECT_NE(KvGlyphs::panelIcon(QStringLiteral("shadow")).pixmap(24, 24).toImage(),
              KvGlyphs::styleIcon(QStringLiteral("shadow")).pixmap(24, 24).toImage());
}
