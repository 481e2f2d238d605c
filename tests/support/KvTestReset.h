#pragma once

#include <QString>

// Puts every process-wide holder back to its state at start: settings (the
// test values), the flags, the platform services (none installed), the
// stores, the editor's working document, the catalogues, the breadcrumb
// trail, the cart, the photo intake's hand-over, the change signal, the waits, the network client and the log sink.
// The documents folder becomes `documentsFolder`; without one, the process's
// own test folder, emptied, so no test sees another test's files.
// Every fixture calls it first in SetUp; fixtures then install what they need.
void kvResetForTests(const QString &documentsFolder = QString());
