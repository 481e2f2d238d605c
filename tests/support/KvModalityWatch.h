#pragma once

// No window the program shows may be modal to Qt: Qt drops the close box of
// every window a modal window blocks, and the customer's close of the main
// window would be lost. Dialogs that are windows of their own stand over the
// window beneath through kvHoldWindowWhileShown instead. The test main of
// every test program installs this watch, so a dialog written the usual way
// (exec(), open(), setModal(true), a window modality) fails the test that
// opened it, whichever dialog it is and whoever thought of it.

#include <QStringList>

namespace testing {
class TestEventListeners;
}

namespace kvmodality {

// Watches every window the application shows, and fails the running test
// when one was modal to Qt; installed once, after the QApplication.
void install(testing::TestEventListeners &listeners);

// What the watch saw since it was last cleared: one line per window shown
// modal, shown over a modal one, or blocked by one.
QStringList seen();
void clear();
// Fails the running test when the watch saw something, and clears what it
// saw; the watch's listener calls it as each test ends.
void failIfSeen();

} // namespace kvmodality
