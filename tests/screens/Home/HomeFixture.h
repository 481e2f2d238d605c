#pragma once

#include "screens/Home/Home.h"
#include "support/ScreenFixture.h"

#include <QSignalSpy>

// A window whose "/home" is the real home screen, against the fake lab.
class HomeTest : public ScreenTest {
protected:
    QHash<QString, Navigator::RouteBuilder> routes() override
    {
        return {{KvRoutes::home, [] { return new Home(); }}};
    }

    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
    }

    // A new home screen on the navigator, once its start has ended.
    Home *openHome()
    {
        auto *home = static_cast<Home *>(nav->pushNamed(KvRoutes::home));
        QSignalSpy finished(home, &Home::loadingFinished);
        if (home->isLoading() && !home->hasError()) {
            EXPECT_TRUE(finished.wait(kvWaitLimitMs));
        }
        return home;
    }
};
