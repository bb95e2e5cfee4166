#pragma once
#include <cstddef>

// Asks the kernel to back the whole 2 MiB pages inside [begin, begin + bytes) with huge pages when
// they are first written. A fresh buffer of a large file's text otherwise takes one page fault per
// 4 KiB, which costs more than the decoding that fills it. A hint only: nothing changes when the
// system declines it, and small buffers are left alone.
void AdviseHugePages(void* begin, std::size_t bytes);
