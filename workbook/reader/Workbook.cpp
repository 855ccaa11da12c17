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
    m_error = error;
    if (error != WorkbookError::None) {
        m_sheets.clear();
        m_texts.reset();
    }
    return error == WorkbookError::None;
}
