/*
 * Pins how colour texts become ARGB values, through the static parser and the constructor, and
 * which texts make the parser throw.
 */
#include "theme/HexColor.h"
#include "utils/KvError.h"

#include <gtest/gtest.h>

TEST(HexColor, ReadsEveryStoredForm)
{
    // Six digits gain an opaque FF alpha, eight carry their own, and fewer are read as a plain
    // number, so FFF gives 0x00000FFF with zero alpha.
    const struct {
        const char *text;
        quint32 argb;
    } cases[] = {
        {"#3D3D3D", 0xFF3D3D3D},    {"#ff6600", 0xFFFF6600},  {"00FFFFFF", 0x00FFFFFF}, {"FF000000", 0xFF000000},
        {"0x80FF6600", 0x80FF6600}, {"0X3D3D3D", 0xFF3D3D3D}, {"FFF", 0x00000FFF},      {"##12#3456", 0xFF123456},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexColor::_getColorFromHex(QString::fromLatin1(c.text)), c.argb);
    }
    const HexColor transparentWhite(QStringLiteral("00FFFFFF"));
    EXPECT_EQ(transparentWhite.alpha(), 0);
    EXPECT_EQ(transparentWhite.red(), 255);
    EXPECT_EQ(HexColor(QStringLiteral("#ff6600")).rgba(), 0xFFFF6600u);
}

TEST(HexColor, RefusesWhatIsNotHexadecimal)
{
    for (const char *text : {"GGGGGG", "", "#", "-FFFFF", "12 456", "FFFFFFFFFFFFFFFFFF"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(HexColor::_getColorFromHex(QString::fromLatin1(text)), KvException);
    }
}
