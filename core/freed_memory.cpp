/*
 * Raises glibc's mmap and trim thresholds so freed answer buffers stay in the heap for reuse.
 */
#include "core/freed_memory.h"

#include <malloc.h>

namespace qx {

void keepFreedAnswerMemory()
{
    constexpr int kMmapThreshold = 32 * 1024 * 1024; // glibc's upper limit
    constexpr int kTrimThreshold = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

} // namespace qx
