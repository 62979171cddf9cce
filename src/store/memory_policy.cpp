#include "memory_policy.h"

#include <malloc.h>

namespace quillet {

void KeepFreedMemory() {
    // Requests up to 32 MB (the most the C library allows here) come from the heap, and the heap is trimmed only
    // when 256 MB are free at its top.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace quillet
