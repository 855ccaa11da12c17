#include "workbook/reader/InflateAhead.h"

#include <system_error>

InflateAhead::InflateAhead(zip_file_t* file, bool ahead) : m_file(file) {
    m_pieces[0].resize(kPieceBytes);
    if (!ahead) {
        return;
    }
    for (std::vector<char>& piece : m_pieces) {
        piece.resize(kPieceBytes);
    }
    try {
        m_worker = std::jthread([this](std::stop_token stop) { Inflate(stop); });
    } catch (const std::system_error&) {
        // No thread to be had: each piece is inflated when it is asked for.
    }
}

bool InflateAhead::Record(std::size_t slot, zip_int64_t got) {
    m_damaged = got < 0;
    m_sizes[slot] = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got > 0;
}

void InflateAhead::Inflate(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    for (std::size_t slot = 0;; slot = (slot + 1) % kSlots) {
        // One slot may be in the reader's hands and the ready ones wait for it.
        if (!m_changed.wait(lock, stop, [&] { return m_ready + (m_holding ? 1 : 0) < kSlots; })) {
            return;
        }
        lock.unlock();
        const zip_int64_t got = zip_fread(m_file, m_pieces[slot].data(), kPieceBytes);
        lock.lock();
        const bool more = Record(slot, got);
        ++m_ready;
        m_changed.notify_all();
        if (!more) {
            return;
        }
    }
}

bool InflateAhead::Next(std::string_view& piece) {
    if (!m_worker.joinable()) {
        Record(0, zip_fread(m_file, m_pieces[0].data(), kPieceBytes));
        piece = {m_pieces[0].data(), m_sizes[0]};
        return !m_damaged;
    }
    std::unique_lock lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_ready > 0; });
    const std::size_t slot = m_next;
    piece = {m_pieces[slot].data(), m_sizes[slot]};
    if (m_sizes[slot] == 0) {
        return !m_damaged; // the last slot stays ready: every later call ends here as well
    }
    --m_ready;
    m_holding = true;
    m_next = (m_next + 1) % kSlots;
    return true;
}
