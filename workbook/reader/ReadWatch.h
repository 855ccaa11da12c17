#pragma once

#include <atomic>
#include <cstdint>

// What another thread sees of a file being read, and how it stops the read: the bytes read so
// far, and a flag that makes every later read fail (the workbook then cannot be read, with
// ECANCELED as the reason).
struct ReadWatch {
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> stop{false};
};
