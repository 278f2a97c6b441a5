// The test program's count of operator new calls, so a test can show that a call allocates
// nothing. Only one replacement of operator new can exist per program: this is it.
#pragma once

#include <cstdint>

namespace testing_alloc {
uint64_t OperatorNewCalls();
}  // namespace testing_alloc
