// Moved to base/upper_case.h, below both console/ and records/; this forwarding
// header keeps code written against the old path building. Include
// base/upper_case.h in new code.
#pragma once

#include "base/upper_case.h"
