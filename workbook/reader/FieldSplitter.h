#pragma once

#include "workbook/reader/TextDecoding.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
        : m_separator(separator), m_out(out), m_fieldStart(out) {}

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

    // Copies units up to the first that ends a stretch (a quote inside quotes; else the
    // separator or a line end); null on bytes that are not UTF-8, and at a sequence that end
    // cuts with m_cut set.
    const Unit* Copy(const Unit* at, const Unit* end, bool quoted);
    // Copies eight bytes at once while none of them is special; returns where it stopped.
    const Unit* CopyPlain(const Unit* at, const Unit* end, bool quoted);
    bool Ends(char16_t unit, bool quoted) const {
        return quoted ? unit == u'"'
                      : unit == char16_t(m_separator) || unit == u'\n' || unit == u'\r';
    }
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
    bool m_cut = false;
};

template <typename Unit>
const Unit* FieldSplitter<Unit>::CopyPlain(const Unit* at, const Unit* end, bool quoted) {
    if constexpr (sizeof(Unit) == 1) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        const auto any = [](std::uint64_t word, unsigned char byte) {
            const std::uint64_t x = word ^ (kOnes * byte);
            return (x - kOnes) & ~x & kHighs;
        };
        const auto separator = static_cast<unsigned char>(m_separator);
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            const std::uint64_t special =
                quoted ? any(word, '"') : any(word, separator) | any(word, '\n') | any(word, '\r');
            // The lowest flag of each test is exact, so the lowest of all is the first byte
            // that is special or begins a longer sequence. All eight are written: the output
            // never outruns the input, so there is room for them.
            const std::uint64_t stops = (word & kHighs) | special;
            const int plain = stops == 0 ? 8 : std::countr_zero(stops) / 8;
            for (int i = 0; i < 8; ++i) {
                m_out[i] = static_cast<unsigned char>(at[i]);
            }
            m_out += plain;
            at += plain;
            if (plain < 8) {
                break;
            }
        }
    } else {
        (void)end;
        (void)quoted;
    }
    return at;
}

template <typename Unit>
const Unit* FieldSplitter<Unit>::Copy(const Unit* at, const Unit* end, bool quoted) {
    for (;;) {
        at = CopyPlain(at, end, quoted);
        if (at == end) {
            return at;
        }
        const auto unit = static_cast<std::make_unsigned_t<Unit>>(*at);
        if (Ends(unit, quoted)) {
            return at;
        }
        if (sizeof(Unit) == 2 || unit < 0x80) {
            *m_out++ = unit;
            ++at;
            continue;
        }
        if constexpr (sizeof(Unit) == 1) {
            const int length = DecodeUtf8Sequence(at, end, m_out);
            if (length <= 0) {
                m_cut = length < 0;
                return m_cut ? at : nullptr;
            }
            m_out += length == 4 ? 2 : 1;
            at += length;
        }
    }
}

template <typename Unit>
template <typename Sink>
std::size_t FieldSplitter<Unit>::Split(std::basic_string_view<Unit> units, bool last, Sink& sink) {
    const Unit* const begin = units.data();
    const Unit* const end = begin + units.size();
    const Unit* at = begin;
    m_cut = false;
    while (at < end && !m_cut) {
        switch (m_state) {
        case State::FieldStart:
            m_pendingField = false;
            m_state = *at == Unit('"') ? State::Quoted : State::Unquoted;
            at += m_state == State::Quoted ? 1 : 0;
            break;
        case State::Unquoted:
        case State::Quoted: {
            const bool quoted = m_state == State::Quoted;
            at = Copy(at, end, quoted);
            if (at == nullptr) {
                return kFault;
            }
            if (at == end || m_cut) {
                break;
            }
            const Unit unit = *at++;
            if (quoted) {
                m_state = State::QuoteSeen;
                break;
            }
            const bool separates = unit == m_separator;
            m_state = separates            ? State::FieldStart
                      : unit == Unit('\r') ? State::AfterCr
                                           : State::FieldStart;
            m_pendingField = separates;
            if (!EndField(!separates, sink)) {
                return kStopped;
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
    if (m_cut && last) {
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
