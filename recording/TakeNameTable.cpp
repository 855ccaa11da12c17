/*
 * Finds names by linear probing: a slot holds an index into parallel arrays of names, hashes and
 * values, which are only appended to. Find and FindOrAdd share SlotOf, whose search for an absent
 * name ends only at an empty slot, so the table stays at most half full.
 */
#include "recording/TakeNameTable.h"

namespace {

// The slots for count names, at most half of them in use.
std::size_t SlotsFor(std::size_t count) {
    // Doubling from 16 keeps the power of two that SlotOf's mask needs: 9 names ask for 18 slots
    // and get 32.
    std::size_t room = 16;
    while (room < 2 * count) {
        room *= 2;
    }
    return room;
}

} // namespace

TakeNameTable::TakeNameTable(std::size_t count) : m_slots(SlotsFor(count), -1) {
    m_names.reserve(count);
    m_hashes.reserve(count);
    m_values.reserve(count);
}

std::size_t TakeNameTable::SlotOf(const TakeNameUnits& name, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::size_t(hash) & mask;
    while (m_slots[slot] >= 0) {
        const std::size_t held = std::size_t(m_slots[slot]);
        if (m_hashes[held] == hash && m_names[held] == name) {
            break;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

int TakeNameTable::Find(const TakeNameUnits& name) const {
    const int held = m_slots[SlotOf(name, name.Hash())];
    return held < 0 ? -1 : m_values[std::size_t(held)];
}

int TakeNameTable::FindOrAdd(const TakeNameUnits& name, int value) {
    // Growing comes before the probe because it moves the slots; with 16 slots, eight names fit
    // and the next call doubles them.
    if (2 * (m_names.size() + 1) > m_slots.size()) {
        Grow();
    }
    const std::uint64_t hash = name.Hash();
    const std::size_t slot = SlotOf(name, hash);
    if (m_slots[slot] >= 0) {
        return m_values[std::size_t(m_slots[slot])];
    }
    m_slots[slot] = int(m_names.size());
    m_names.push_back(name);
    m_hashes.push_back(hash);
    m_values.push_back(value);
    return -1;
}

void TakeNameTable::Grow() {
    m_slots.assign(m_slots.size() * 2, -1);
    // The names held are distinct, so each probe ends at an empty slot.
    for (std::size_t held = 0; held < m_names.size(); ++held) {
        m_slots[SlotOf(m_names[held], m_hashes[held])] = int(held);
    }
}
