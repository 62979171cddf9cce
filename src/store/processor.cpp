#include "processor.h"

#if defined(__x86_64__)
// The C library's header is written for C, whose _Bool only GCC also takes in C++.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#endif

namespace quillet {

bool ProcessorHasAvx2() {
#if defined(__x86_64__)
    // What the C library found at start: asking the processor again costs a trap to the hypervisor in a
    // virtual machine, and the library also knows whether the system saves the wide registers.
    static const bool has = CPU_FEATURE_ACTIVE(AVX2);
    return has;
#else
    return false;
#endif
}

}  // namespace quillet
