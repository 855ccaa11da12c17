#pragma once

#include "workbook/reader/TextDecoding.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splits text into records and fields as RFC 4180 describes: a field in double quotes may hold
// the separator, line breaks and doubled quotes; records end at CR LF, LF or CR. It is lenient
// where files are: a quote inside an unquoted field is kept as it stands, and text after a
// closing quote joins the field.
//
// The text comes in pieces of Unit: UTF-8 bytes (char), decoded as they are split, or UTF-16
// units (char16_t). Each field's text, its quoting undone, is written as UTF-16 at out, one
// field after another; the text never holds a zero unit. Written text is never longer than
// the units it came from, so out may be the very buffer that UTF-16 text is split from.
template <typename Unit> class FieldSplitter {
public:
    // What Split returns instead of a count: bytes that are not UTF-8, or a sink that said
    // stop.
    static constexpr std::size_t kFault = std::size_t(-1);
    static constexpr std::size_t kStopped = std::size_t(-2);

    // separator '\0' splits no fields: each record is one field.
    FieldSplitter(Unit separator, char16_t* out)
        : m_separator(separator), m_out(out),
          m_fieldStart(out), m_stops{Stops(static_cast<char>(separator), false), Stops('"', true)} {
    }

    // Splits units, telling sink.Field(length, endsRecord) of every field it ends, where
    // endsRecord tells whether it is the last field of its record; a sink returning false
    // stops the split. Returns how many units it took: all but a UTF-8 sequence that the end
    // of units cuts, unless last says no more come, when the text's last field is ended too.
    template <typename Sink>
    std::size_t Split(std::basic_string_view<Unit> units, bool last, Sink& sink);

    // Writes the next units at out again, for a caller that counts fields and records and
    // wants no text: the length of a field that this cuts is not told right.
    void Restart(char16_t* out) { m_out = m_fieldStart = out; }
    // The UTF-16 units written so far.
    std::size_t Written(const char16_t* out) const { return std::size_t(m_out - out); }

private:
    enum class State : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteSeen, AfterCr };

    // The units that end a stretch of a field: inside quotes a quote, outside the separator
    // and line ends (a separator '\0' never meets its like, as text holds no zero unit).
    // Bytes of 0x80 or more stop the copy of plain bytes too, as they begin a longer sequence.
    class Stops {
    public:
        Stops(char separator, bool quoted)
            : m_first(static_cast<unsigned char>(separator)),
              m_second(static_cast<unsigned char>(quoted ? '"' : '\n')),
              m_third(static_cast<unsigned char>(quoted ? '"' : '\r')) {
#if defined(__SSE2__)
            m_firsts = _mm_set1_epi8(static_cast<char>(m_first));
            m_seconds = _mm_set1_epi8(static_cast<char>(m_second));
            m_thirds = _mm_set1_epi8(static_cast<char>(m_third));
#endif
        }

        bool Ends(char16_t unit) const {
            return unit == m_first || unit == m_second || unit == m_third;
        }
        // Flags in the high bit of each of the eight bytes of word that stops; the lowest flag
        // is exact, so it marks the first byte that stops, if any.
        std::uint64_t In(std::uint64_t word) const {
            constexpr std::uint64_t kOnes = 0x0101010101010101u;
            constexpr std::uint64_t kHighs = 0x8080808080808080u;
            const auto any = [word](unsigned char byte) {
                const std::uint64_t x = word ^ (kOnes * byte);
                return (x - kOnes) & ~x & kHighs;
            };
            return (word & kHighs) | any(m_first) | any(m_second) | any(m_third);
        }
#if defined(__SSE2__)
        // A bit for each of the sixteen bytes, set where it stops.
        unsigned In(__m128i bytes) const {
            const __m128i ends = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, m_firsts), _mm_cmpeq_epi8(bytes, m_seconds)),
                _mm_cmpeq_epi8(bytes, m_thirds));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, bytes)));
        }
#endif

    private:
        unsigned char m_first;
        unsigned char m_second;
        unsigned char m_third;
#if defined(__SSE2__)
        __m128i m_firsts;
        __m128i m_seconds;
        __m128i m_thirds;
#endif
    };

    // Where a copy stopped: at the unit that ends the stretch or at the end of the units, and
    // how far out was written. at is null on bytes that are not UTF-8; cut tells that it
    // stopped at a UTF-8 sequence that the end of the units cuts.
    struct Copied {
        const Unit* at;
        char16_t* out;
        bool cut;
    };

    // Copies units to out up to the first that ends a stretch.
    Copied Copy(const Unit* at, const Unit* end, char16_t* out, const Stops& stops) const;
    // The same for UTF-8 bytes, decoded as they are copied.
    static Copied CopyBytes(const char* at, const char* end, char16_t* out, const Stops& stops);
#if defined(__SSE2__)
    // How many bytes must lie ahead for SplitBytes to take a window: a window's 64 and the 32
    // that its widening copies may read and write past the last stop in it.
    static constexpr std::ptrdiff_t kWindowBytes = 64;
    static constexpr std::ptrdiff_t kSlackBytes = kWindowBytes + 32;
    enum class Outcome : std::uint8_t { Near, Fault, Stopped };
    // Splits UTF-8 bytes from at, in the state Unquoted or Quoted, a 64-byte window at a time,
    // until fewer than kSlackBytes are left (Near, with at moved on and the state kept), a
    // fault in the bytes or a sink that said stop.
    template <typename Sink> Outcome SplitBytes(const char*& at, const char* end, Sink& sink);
#endif
    template <typename Sink> bool EndField(bool endsRecord, Sink& sink) {
        const std::size_t length = std::size_t(m_out - m_fieldStart);
        m_fieldStart = m_out;
        return sink.Field(length, endsRecord);
    }

    Unit m_separator;
    char16_t* m_out;
    char16_t* m_fieldStart;
    State m_state = State::FieldStart;
    bool m_pendingField = false; // a separator ended the last field, so one more follows
    Stops m_stops[2];            // outside quotes, inside them
};

template <typename Unit>
typename FieldSplitter<Unit>::Copied
FieldSplitter<Unit>::CopyBytes(const char* at, const char* end, char16_t* out, const Stops& stops) {
    // Plain bytes are widened sixteen (or eight) at a time: all of them are written, and the
    // output moves on by those before the first that stops. The output never outruns the
    // input, so there is room for them. A step that meets a stop ends at it.
    const auto wordStep = [&] {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t stop = stops.In(word);
        const int plain = stop == 0 ? 8 : std::countr_zero(stop) / 8;
        for (int i = 0; i < 8; ++i) {
            out[i] = static_cast<unsigned char>(at[i]);
        }
        out += plain;
        at += plain;
        return plain == 8;
    };
#if defined(__SSE2__)
    const auto vectorStep = [&] {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned stop = stops.In(bytes);
        const int plain = stop == 0 ? 16 : std::countr_zero(stop);
        out += plain;
        at += plain;
        return plain == 16;
    };
#endif
    for (;;) {
#if defined(__SSE2__)
        if (end - at >= 16 ? vectorStep() : end - at >= 8 && wordStep()) {
            continue;
        }
#else
        if (end - at >= 8 && wordStep()) {
            continue;
        }
#endif
        if (at == end) {
            return {at, out, false};
        }
        auto byte = static_cast<unsigned char>(*at);
        // A run of longer sequences, as in text of a script other than Latin, is decoded on
        // without going back to the plain copy between them.
        while (byte >= 0x80) {
            const int length = DecodeUtf8Sequence(at, end, out);
            if (length <= 0) {
                return {length < 0 ? at : nullptr, out, length < 0};
            }
            out += length == 4 ? 2 : 1;
            at += length;
            if (at == end) {
                return {at, out, false};
            }
            byte = static_cast<unsigned char>(*at);
        }
        if (stops.Ends(byte)) {
            return {at, out, false};
        }
        *out++ = byte;
        ++at;
    }
}

template <typename Unit>
typename FieldSplitter<Unit>::Copied FieldSplitter<Unit>::Copy(const Unit* at, const Unit* end,
                                                               char16_t* out,
                                                               const Stops& stops) const {
    if constexpr (sizeof(Unit) == 1) {
        return CopyBytes(at, end, out, stops);
    } else {
        for (; at != end && !stops.Ends(*at); ++at) {
            *out++ = *at;
        }
        return {at, out, false};
    }
}

#if defined(__SSE2__)
template <typename Unit>
template <typename Sink>
typename FieldSplitter<Unit>::Outcome FieldSplitter<Unit>::SplitBytes(const char*& at,
                                                                      const char* end, Sink& sink) {
    const __m128i separators = _mm_set1_epi8(static_cast<char>(m_separator));
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i returns = _mm_set1_epi8('\r');
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i zero = _mm_setzero_si128();
    const auto mask = [](__m128i matches, int chunk) {
        return std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(matches))) << (16 * chunk);
    };
    // Widens length bytes to out, sixteen at a time. The first 32 are written whatever the
    // length, so that the copy of a field's usual length takes no branch on it.
    const auto widenSixteen = [zero](const char* from, char16_t* to) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
    };
    const auto widen = [widenSixteen](const char* from, std::ptrdiff_t length, char16_t* to) {
        widenSixteen(from, to);
        widenSixteen(from + 16, to + 16);
        for (std::ptrdiff_t i = 32; i < length; i += 16) {
            widenSixteen(from + i, to + i);
        }
    };
    // Kept here rather than in members, which the sink's writes might alias.
    const auto separator = static_cast<unsigned char>(m_separator);
    bool quoted = m_state == State::Quoted;
    char16_t* out = m_out;
    char16_t* fieldStart = m_fieldStart;
    const auto leave = [&](Outcome outcome) {
        m_out = out;
        m_fieldStart = fieldStart;
        m_state = quoted ? State::Quoted : State::Unquoted;
        return outcome;
    };
    while (end - at >= kSlackBytes) {
        // Where in the window the bytes lie that end a stretch outside quotes, the quotes, and
        // the bytes of 0x80 or more, which begin a longer sequence.
        const char* const window = at;
        std::uint64_t ends = 0;
        std::uint64_t quoteMask = 0;
        std::uint64_t highs = 0;
        for (int chunk = 0; chunk < 4; ++chunk) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * chunk));
            ends |= mask(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, separators),
                                                   _mm_cmpeq_epi8(bytes, lineFeeds)),
                                      _mm_cmpeq_epi8(bytes, returns)),
                         chunk);
            quoteMask |= mask(_mm_cmpeq_epi8(bytes, quotes), chunk);
            highs |= mask(bytes, chunk);
        }
        while (at - window < kWindowBytes) {
            const std::uint64_t stops =
                ((quoted ? quoteMask : ends) | highs) & (~std::uint64_t(0) << (at - window));
            const char* const stop =
                stops == 0 ? window + kWindowBytes : window + std::countr_zero(stops);
            widen(at, stop - at, out);
            out += stop - at;
            at = stop;
            if (stops == 0) {
                break;
            }
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x80) {
                // A run of longer sequences, as in text of a script other than Latin, is
                // decoded on; no sequence is cut this far from the end.
                do {
                    const int length = DecodeUtf8Sequence(at, end, out);
                    if (length <= 0) {
                        return leave(Outcome::Fault);
                    }
                    out += length == 4 ? 2 : 1;
                    at += length;
                } while (static_cast<unsigned char>(*at) >= 0x80 && at - window < kWindowBytes);
                continue;
            }
            ++at;
            if (quoted) {
                // A doubled quote stands for one; a single one closes the quotes, and what
                // follows it joins the field.
                if (*at == '"') {
                    *out++ = u'"';
                    ++at;
                } else {
                    quoted = false;
                }
                continue;
            }
            const std::size_t length = std::size_t(out - fieldStart);
            fieldStart = out;
            if (!sink.Field(length, byte != separator)) {
                return leave(Outcome::Stopped);
            }
            at += byte == '\r' && *at == '\n' ? 1 : 0;
            quoted = *at == '"';
            at += quoted ? 1 : 0;
        }
    }
    return leave(Outcome::Near);
}
#endif

template <typename Unit>
template <typename Sink>
std::size_t FieldSplitter<Unit>::Split(std::basic_string_view<Unit> units, bool last, Sink& sink) {
    const Unit* const begin = units.data();
    const Unit* const end = begin + units.size();
    const Unit* at = begin;
    bool cut = false;
    while (at < end && !cut) {
        switch (m_state) {
        case State::FieldStart:
            m_pendingField = false;
            m_state = *at == Unit('"') ? State::Quoted : State::Unquoted;
            at += m_state == State::Quoted ? 1 : 0;
            break;
        case State::Unquoted:
        case State::Quoted: {
#if defined(__SSE2__)
            if constexpr (sizeof(Unit) == 1) {
                if (end - at >= kSlackBytes) {
                    const Outcome outcome = SplitBytes(at, end, sink);
                    if (outcome != Outcome::Near) {
                        return outcome == Outcome::Fault ? kFault : kStopped;
                    }
                    break;
                }
            }
#endif
            const bool quoted = m_state == State::Quoted;
            const Copied copied = Copy(at, end, m_out, m_stops[quoted ? 1 : 0]);
            m_out = copied.out;
            at = copied.at;
            cut = copied.cut;
            if (at == nullptr) {
                return kFault;
            }
            if (at == end || cut) {
                break;
            }
            const Unit unit = *at++;
            if (quoted) {
                m_state = State::QuoteSeen;
                break;
            }
            const bool separates = unit == m_separator;
            if (!EndField(!separates, sink)) {
                return kStopped;
            }
            if (!separates) {
                m_state = unit == Unit('\r') ? State::AfterCr : State::FieldStart;
            } else if (at < end && *at != Unit('"')) {
                m_state = State::Unquoted; // the next field, most often unquoted, straight on
            } else {
                m_state = State::FieldStart;
                m_pendingField = true;
            }
            break;
        }
        case State::QuoteSeen:
            if (*at == Unit('"')) {
                *m_out++ = u'"';
                ++at;
                m_state = State::Quoted;
            } else {
                m_state = State::Unquoted; // what follows the closing quote joins the field
            }
            break;
        case State::AfterCr:
            at += *at == Unit('\n') ? 1 : 0;
            m_state = State::FieldStart;
            break;
        }
    }
    if (cut && last) {
        return kFault;
    }
    if (last && (m_state != State::FieldStart || m_pendingField) && m_state != State::AfterCr) {
        m_state = State::FieldStart;
        m_pendingField = false;
        if (!EndField(true, sink)) {
            return kStopped;
        }
    }
    return std::size_t(at - begin);
}
