#pragma once

// The lab fixture lives in support/ now; this name stays until every include
// says support/LabFixture.h.
#include "support/LabFixture.h"
