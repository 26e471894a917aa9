// Moved to base/failure.h, below both console/ and records/; this forwarding
// header keeps code written against the old path building. Include
// base/failure.h in new code.
#pragma once

#include "base/failure.h"
