#pragma once
#include <QIODevice>

// Writes the bytes in steps of 256 KiB; false when a write fails. The kernel sizes a file's
// page-cache folios by the length of each write: writes of 2 MiB and more take huge folios,
// which come from the large free blocks a virtual machine's host has taken back, so every page
// of a large value is faulted in again on the host (200 MB: 0.4-0.6 s instead of 0.05 s).
// Writes of 256 KiB keep to small folios at no syscall cost.
bool WriteInSteps(QIODevice& device, const char* data, qint64 size);
