#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-8 text of one cell as an XML reader collects it from its pieces. It never grows past
// the Cell::kMaxTextLength bytes that a cell's text can hold (a cell gets no more units than
// that), so that a piece repeated without end costs no more than one full cell.
class BoundedText {
public:
    void Clear() { m_text.clear(); }
    void Append(std::string_view piece);
    void Append(std::size_t count, char c);
    void Push(char c) { Append(1, c); }

    std::string_view View() const { return m_text; }
    bool Empty() const { return m_text.empty(); }
    bool operator==(std::string_view text) const { return m_text == text; }

private:
    std::size_t Room() const;

    std::string m_text;
};
