/*
 * Both appends clip their piece to the room left under the cell limit, so excess text is dropped
 * without an error.
 */
#include "workbook/reader/BoundedText.h"

#include "workbook/reader/Cell.h"

#include <algorithm>

std::size_t BoundedText::Room() const {
    return Cell::kMaxTextLength - std::min<std::size_t>(m_text.size(), Cell::kMaxTextLength);
}

void BoundedText::Append(std::string_view piece) {
    m_text.append(piece.substr(0, Room()));
}

void BoundedText::Append(std::size_t count, char c) {
    m_text.append(std::min(count, Room()), c);
}
