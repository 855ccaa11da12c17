#pragma once

#include "workbook/reader/Sheet.h"
#include "workbook/reader/WorkbookError.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

class TextArena;

// A workbook of any supported format: its sheets in order, each with its name, its size and
// its cells. Every sheet, cell and text it hands out stays valid until the workbook is
// released or opened again. The readers of the formats derive from it and fill it.
class Workbook {
public:
    Workbook();
    virtual ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // None once the workbook was read; otherwise why it could not be.
    WorkbookError Error() const { return m_error; }
    // For a file that could not be opened or read, the errno value that the failure left;
    // 0 otherwise and when unknown.
    int Cause() const { return m_cause; }

    std::size_t SheetCount() const { return m_sheets.size(); }
    // Sheet index, or null when index is out of range.
    const Sheet* SheetAt(std::size_t index) const;

protected:
    // The outcome of a load whose file cannot be opened or read, keeping cause (the errno
    // value taken right after the failure) for Cause().
    WorkbookError Unreadable(int cause) {
        m_cause = cause;
        return WorkbookError::CannotRead;
    }
    // Forgets every sheet and text, before a new load.
    void Clear();
    // Runs load, which fills the sheets and returns the outcome; a failed load, also one that
    // ran out of memory, keeps no sheet. True when the load succeeded.
    template <typename Load> bool Run(Load&& load) {
        Clear();
        try {
            return Finish(load());
        } catch (const std::bad_alloc&) {
            return Finish(WorkbookError::OutOfMemory);
        }
    }

    std::vector<Sheet> m_sheets;
    std::unique_ptr<TextArena> m_texts;

private:
    bool Finish(WorkbookError error);

    WorkbookError m_error = WorkbookError::None;
    int m_cause = 0;
};
