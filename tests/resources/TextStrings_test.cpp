/*
 * Pins the exact wording of the two version texts, how one nests in the other, and that each
 * accessor keeps handing out the same object.
 */
#include "resources/TextStrings.h"

#include <gtest/gtest.h>

TEST(TextStrings, ShortAndLongVersionTexts)
{
    EXPECT_EQ(TextStrings::fullVersionAPP(), QStringLiteral("Versione 1.1.15"));
    EXPECT_EQ(TextStrings::versionString(), QStringLiteral("Realese: 1 - Versione 1.1.15"));
    // The long text holds the short one exactly once, after the release part.
    EXPECT_EQ(TextStrings::versionString().count(TextStrings::fullVersionAPP()), 1);
    EXPECT_TRUE(TextStrings::versionString().endsWith(QStringLiteral(" - ") + TextStrings::fullVersionAPP()));
}

TEST(TextStrings, ComputedOnceForTheRun)
{
    // Comparing addresses, not text: a fresh string for each call would fail here.
    EXPECT_EQ(&TextStrings::fullVersionAPP(), &TextStrings::fullVersionAPP());
    EXPECT_EQ(&TextStrings::versionString(), &TextStrings::versionString());
}
