#pragma once

#include "main/KvHostInterface.h"

#include <QCoro/QCoroTask>

// Puts the application's top-level view into the runtime's view and brings
// the window up.
QCoro::Task<> kvShowTopLevelView(KvHostContext context);
