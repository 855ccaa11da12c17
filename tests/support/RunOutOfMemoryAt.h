#pragma once

#include "workbook/ImportProbe.h"

#include <cstddef>
#include <new>

// Makes the memory run out at one step of one sheet of the imports while it lives.
class RunOutOfMemoryAt {
public:
    RunOutOfMemoryAt(ImportStep step, std::size_t sheet) {
        SetImportProbe([step, sheet](ImportStep at, std::size_t index) {
            if (at == step && index == sheet) {
                throw std::bad_alloc();
            }
        });
    }
    RunOutOfMemoryAt(const RunOutOfMemoryAt&) = delete;
    RunOutOfMemoryAt& operator=(const RunOutOfMemoryAt&) = delete;
    ~RunOutOfMemoryAt() { SetImportProbe(nullptr); }
};
