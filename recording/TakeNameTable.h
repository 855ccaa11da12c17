#pragma once

#include "recording/TakeNameUnits.h"

#include <cstdint>
#include <vector>

// Take names and a number for each, found by their units: an open-addressing table of
// indices into the names, so that a million names cost three small arrays and no string
// each. The names' units must outlive the table.
class TakeNameTable {
public:
    // Room for count names before the table grows.
    explicit TakeNameTable(std::size_t count = 0);

    // The number of name, or -1 when the table does not hold it.
    int Find(const TakeNameUnits& name) const;
    // The number of name; a name not held yet is added with value, and -1 returned.
    int FindOrAdd(const TakeNameUnits& name, int value);
    std::size_t size() const { return m_names.size(); }

private:
    // The slot of name, or the empty slot where it would go.
    std::size_t SlotOf(const TakeNameUnits& name, std::uint64_t hash) const;
    void Grow();

    std::vector<int> m_slots; // per slot: an index into m_names, or -1; a power of two long
    std::vector<TakeNameUnits> m_names;
    std::vector<std::uint64_t> m_hashes;
    std::vector<int> m_values;
};
