#include <QApplication>
#include <QImageReader>
#include <gtest/gtest.h>

#include "config/KvSettings.h"
#include "support/KvModalityWatch.h"
#include "support/KvWorkDroppedGuard.h"

#include <cstdio>

// Every test program runs with a QApplication on the offscreen platform, so
// widgets, images and coroutine timers work as in the application.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(1024);
    KvSettings::resetForTests();
    ::testing::InitGoogleTest(&argc, argv);
    kvtest::installWorkDroppedGuard();
    kvmodality::install(::testing::UnitTest::GetInstance()->listeners());
    const int failed = RUN_ALL_TESTS();
    // A modal window shown outside any test (after the last one) fails the
    // program, which no test would.
    const QStringList late = kvmodality::seen();
    for (const QString &line : late)
        std::fprintf(stderr, "A window was modal to Qt after the tests: %s\n", qPrintable(line));
    return failed != 0 || !late.isEmpty() ? 1 : 0;
}
