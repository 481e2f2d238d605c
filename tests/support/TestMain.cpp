#include <QApplication>
#include <QImageReader>
#include <gtest/gtest.h>

#include "support/KvWorkDroppedGuard.h"
#include "config/KvSettings.h"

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
    return RUN_ALL_TESTS();
}
