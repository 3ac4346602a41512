#pragma once

namespace platform::report {

// Qt's PDF writer compresses every page through two scratch buffers of 10 MB. With glibc's
// allocator as it starts, the heap grows by them and is trimmed back after each page, so every page
// pays again for fresh memory (page faults and page-table work in the kernel): about half of the
// writer's time on a long report. While one of these lives, blocks under 32 MB come from the heap
// and freed memory stays in the process; when the last one ends, the kept memory is handed back.
class PdfWriterHeap {
public:
    PdfWriterHeap();
    ~PdfWriterHeap();
    PdfWriterHeap(const PdfWriterHeap &) = delete;
    PdfWriterHeap &operator=(const PdfWriterHeap &) = delete;
};

} // namespace platform::report
