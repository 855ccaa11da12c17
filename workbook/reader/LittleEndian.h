/*
 * Builds integers and doubles from bytes, lowest first, each wider reader joining two results of
 * the next narrower one, so neither the host's byte order nor alignment matters.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Little-endian fields of the file formats, read from unaligned bytes.
inline std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(Le16(p)) | (static_cast<std::uint32_t>(Le16(p + 2)) << 16);
}

inline std::uint64_t Le64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

inline double LeDouble(const std::uint8_t* p) {
    const std::uint64_t bits = Le64(p);
    double value;
    // Copies the bits as they are, where a cast would convert the number.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
