/*
 * Keeps one probe for the whole process, built on first use, which every later import step
 * consults.
 */
#include "workbook/ImportProbe.h"

#include <utility>

namespace {

ImportProbe& Probe() {
    static ImportProbe probe;
    return probe;
}

} // namespace

void SetImportProbe(ImportProbe probe) {
    Probe() = std::move(probe);
}

void ProbeImport(ImportStep step, std::size_t sheet) {
    if (Probe()) {
        Probe()(step, sheet);
    }
}
