#include "platform/report/PdfWriterHeap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::report {

#if defined(__GLIBC__)
namespace {

// The values glibc's own sliding threshold ends at once a 32 MB block has been freed: setting them
// fixes the allocator where a long-running program gets to anyway.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
constexpr int kKeptFreeMemory = 2 * kLargestHeapBlock;

std::mutex writersMutex;
int writers = 0;
std::once_flag tuneOnce;

} // namespace
#endif

PdfWriterHeap::PdfWriterHeap()
{
#if defined(__GLIBC__)
    std::call_once(tuneOnce, [] {
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
    });
    const std::lock_guard lock(writersMutex);
    ++writers;
#endif
}

PdfWriterHeap::~PdfWriterHeap()
{
#if defined(__GLIBC__)
    const std::lock_guard lock(writersMutex);
    if (--writers == 0)
        malloc_trim(0);
#endif
}

} // namespace platform::report
