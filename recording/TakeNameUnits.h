#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string_view>

class Cell;

// The text of a take-name cell as the sheet stores it, without a copy: 8-bit units (each one
// character, as the list widens them) or UTF-16 units. Compares, hashes and checks of take
// names work on these units, so that a sheet of a million rows makes no string per row.
class TakeNameUnits {
public:
    TakeNameUnits() = default;
    explicit TakeNameUnits(std::string_view narrow)
        : m_data(narrow.data()), m_size(narrow.size()), m_wide(false) {}
    explicit TakeNameUnits(std::u16string_view wide)
        : m_data(wide.data()), m_size(wide.size()), m_wide(true) {}
    explicit TakeNameUnits(QStringView text)
        : TakeNameUnits(std::u16string_view(text.utf16(), std::size_t(text.size()))) {}
    // The text of a text cell; an empty text for any other kind.
    static TakeNameUnits OfText(const Cell& cell);

    std::size_t size() const { return m_size; }
    // The text as the list shows it.
    QString Text() const;
    char16_t operator[](std::size_t i) const {
        return m_wide ? static_cast<const char16_t*>(m_data)[i]
                      : char16_t(static_cast<const unsigned char*>(m_data)[i]);
    }

    // The same hash for the same characters, whichever units hold them.
    std::uint64_t Hash() const;
    bool operator==(const TakeNameUnits& other) const;

private:
    const void* m_data = "";
    std::size_t m_size = 0;
    bool m_wide = false;
};

// Whether the text names a take, as IsTakeName says of the same text.
bool IsTakeName(const TakeNameUnits& text);
