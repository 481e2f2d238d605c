#pragma once

// Work the customer made is never dropped unasked: every test fails when an
// editor holding unsaved work was closed, or lost its document, without the
// customer's answer, whatever the test is about. Only a test of that count
// says beforehand how far it moves.

namespace kvtest {

// Installed once by the test programs' main.
void installWorkDroppedGuard();
// The running test drops `count` editors' work unasked on purpose.
void expectWorkDropped(int count);

} // namespace kvtest
