#pragma once

namespace platform::report {

// Qt's PDF writer compresses every page through two scratch buffers of 10 MB. With glibc's
// allocator as it starts, the heap grows by them and is trimmed back after each page, so every page
// pays again for fresh memory (page faults and page-table work in the kernel): about half of the
// writer's time on a long report. The first of these fixes the allocator's thresholds where glibc's
// own sliding threshold ends in a long run (blocks under 32 MB from the heap, up to 64 MB of free
// memory kept), so the buffers are reused; when the last living one ends, the kept memory is
// handed back to the system.
class PdfWriterHeap {
public:
    PdfWriterHeap();
    ~PdfWriterHeap();
    PdfWriterHeap(const PdfWriterHeap &) = delete;
    PdfWriterHeap &operator=(const PdfWriterHeap &) = delete;
};

} // namespace platform::report
