#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include <zip.h>

// Inflates one open zip entry a few pieces ahead of its reader, on a thread of its own when
// ahead is true, so that inflating a large part and parsing it overlap. Without the thread (or
// when none can be started) each piece is inflated when it is asked for.
class InflateAhead {
public:
    static constexpr std::size_t kPieceBytes = 256 * 1024;

    // The file must stay open while this lives.
    InflateAhead(zip_file_t* file, bool ahead);
    ~InflateAhead() = default;
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // The next piece of inflated bytes, valid until the next call; empty at the end of the
    // entry. False when the entry is damaged.
    bool Next(std::string_view& piece);

private:
    static constexpr std::size_t kSlots = 4;

    // The worker: fills free slots in turn until the end, a failure or the stop.
    void Inflate(std::stop_token stop);
    // Records what zip_fread returned for slot; false at the end or on a failure.
    bool Record(std::size_t slot, zip_int64_t got);

    zip_file_t* m_file;
    std::array<std::vector<char>, kSlots> m_pieces;
    std::array<std::size_t, kSlots> m_sizes{};
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::size_t m_next = 0;  // the slot the reader takes next
    std::size_t m_ready = 0; // slots filled and not yet taken
    bool m_holding = false;  // the reader holds the slot before m_next
    bool m_damaged = false;
    // Last, so that it goes first: its destruction asks the worker to stop, which wakes its
    // wait, and joins it before the slots go.
    std::jthread m_worker;
};
