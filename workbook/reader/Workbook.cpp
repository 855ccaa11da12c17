#include "workbook/reader/Workbook.h"

#include "workbook/reader/TextArena.h"

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

void Workbook::Clear() {
    m_sheets.clear();
    m_texts = std::make_unique<TextArena>();
    m_error = WorkbookError::None;
    m_cause = 0;
}

const Sheet* Workbook::SheetAt(std::size_t index) const {
    return index < m_sheets.size() ? &m_sheets[index] : nullptr;
}

bool Workbook::Finish(WorkbookError error) {
    // A text that the full arena did not take fails the workbook, whatever the load said.
    m_error = error == WorkbookError::None && m_texts && m_texts->Full() ? WorkbookError::TooLarge
                                                                         : error;
    if (m_error != WorkbookError::None) {
        m_sheets.clear();
        m_texts.reset();
    }
    return m_error == WorkbookError::None;
}
