/*
 * Writes each message to standard error as UTF-8 text.
 */
#include "platform/CStandardErrorMessages.h"

#include <cstdio>

void CStandardErrorMessages::Show(const QString& text) {
    std::fprintf(stderr, "sonimer: %s\n", text.toUtf8().constData());
}
