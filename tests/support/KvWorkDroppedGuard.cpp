/*
 * Reads the composer's running count of dropped work at each test's start and end, and fails the
 * test when the difference is not the number expectWorkDropped announced, 0 by default.
 */
#include "support/KvWorkDroppedGuard.h"

#include "composer/ComposerScreen.h"

#include <gtest/gtest.h>

namespace kvtest {

namespace {

int g_before = 0;
int g_expected = 0;

class WorkDroppedGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        g_before = ComposerScreen::workDroppedUnasked();
        g_expected = 0;
    }
    // Called before the result is printed: a failure added here is the
    // test's own.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // TearDown has already run, so editors closed there count too.
        const int dropped = ComposerScreen::workDroppedUnasked() - g_before;
        if (dropped != g_expected)
            ADD_FAILURE() << dropped << " editor(s) holding unsaved work went without the customer's answer"
                          << " (expected " << g_expected << ")";
    }
};

} // namespace

// The listener list takes ownership of the guard.
void installWorkDroppedGuard()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkDroppedGuard);
}

void expectWorkDropped(int count)
{
    // A second call replaces the first: 1, then 2, expects 2.
    g_expected = count;
}

} // namespace kvtest
