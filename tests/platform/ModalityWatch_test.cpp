// The test main's watch over Qt modality (support/KvModalityWatch): every
// usual way of making a dialog modal is seen, and a dialog that holds its
// window instead is not. These tests expect the record and clear it, so the
// watch's own listener leaves them passing.

#include "platform/KvWindowInputHold.h"
#include "support/KvModalityWatch.h"

#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

TEST(ModalityWatch, SeesEveryWayADialogBecomesModalToQt)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Way {
        const char *what;
        std::function<void(QDialog *)> show;
    };
    const Way ways[] = {
        {"open()", [](QDialog *d) { d->open(); }},
        {"setModal(true)",
         [](QDialog *d) {
             d->setModal(true);
             d->show();
         }},
        {"a window modality",
         [](QDialog *d) {
             d->setWindowModality(Qt::ApplicationModal);
             d->show();
         }},
        {"exec()",
         [](QDialog *d) {
             QTimer::singleShot(0, d, &QDialog::reject);
             d->exec();
         }},
    };
    kvmodality::clear();
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        auto *dialog = new QDialog(&window);
        dialog->setWindowTitle(QStringLiteral("Scegli"));
        way.show(dialog);
        const QStringList seen = kvmodality::seen();
        EXPECT_FALSE(seen.isEmpty());
        EXPECT_TRUE(seen.join(u'\n').contains(QStringLiteral("QDialog titled \"Scegli\""))) << seen.join(u'\n').toStdString();
        kvmodality::clear();
        delete dialog;
    }

    // What the listener does as the test ends.
    auto *dialog = new QDialog(&window);
    dialog->open();
    EXPECT_NONFATAL_FAILURE(kvmodality::failIfSeen(), "was shown modal to Qt");
    EXPECT_TRUE(kvmodality::seen().isEmpty());
    delete dialog;
}

TEST(ModalityWatch, LetsADialogThatHoldsItsWindowBe)
{
    QMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kvmodality::clear();

    auto *held = new QDialog(&window);
    kvHoldWindowWhileShown(held);
    held->open();
    // Drawn inside the window: open() gives it a modality, but only windows
    // can be modal.
    auto *inWindow = new QDialog(window.centralWidget() ? window.centralWidget() : &window);
    inWindow->setWindowFlags(Qt::Widget);
    inWindow->open();
    EXPECT_TRUE(held->isVisible() && inWindow->isVisible());
    EXPECT_EQ(kvmodality::seen(), QStringList());
    delete inWindow;
    delete held;
}
