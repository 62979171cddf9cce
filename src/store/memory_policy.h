#pragma once

namespace quillet {

// Makes the C library keep the memory a process frees for its next requests instead of handing it back: a
// category's table is freed when another is read, and memory kept serves the next one without being faulted in
// again, which otherwise costs more than reading the category. At most 256 MB of freed memory is kept.
void KeepFreedMemory();

}  // namespace quillet
