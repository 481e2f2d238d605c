#include "utils/KvAsync.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <memory>

namespace {

QCoro::Task<> noteStarted(int *started)
{
    ++*started;
    co_return;
}

// A load its owner starts as it is made begins only once the maker had the
// chance to listen, and never for an owner already gone.
TEST(KvLaunchNextTurn, StartsOnTheNextTurnAndOnlyForALiveOwner)
{
    int started = 0;
    auto kept = std::make_unique<QObject>();
    auto dropped = std::make_unique<QObject>();
    kvLaunchNextTurn(kept.get(), [&] { return noteStarted(&started); }, "kept");
    kvLaunchNextTurn(dropped.get(), [&] { return noteStarted(&started); }, "dropped");
    EXPECT_EQ(started, 0);
    dropped.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(started, 1);
}

} // namespace
