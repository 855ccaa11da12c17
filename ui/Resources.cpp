/*
 * Keeps the program's fixed texts in the code itself, so a lookup loads nothing and cannot fail.
 */
#include "ui/Resources.h"

QString LoadString(unsigned id) {
    switch (id) {
    case IDS_ABOUTBOX:
        return QStringLiteral("&About Sonimer Sample...");
    case IDS_APP_TITLE:
        return QStringLiteral("Sonimer Sample");
    default:
        return {};
    }
}

QString ProgramShortName() {
    return QStringLiteral("Sonimer");
}
