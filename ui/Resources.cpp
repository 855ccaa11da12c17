/*
 * Looks up the program's fixed texts by number and builds its icon from one bundled PNG per size.
 */
#include "ui/Resources.h"

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

} // namespace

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

QIcon LoadIcon() {
    QIcon icon;
    // The size picks the file: 16 adds :/icons/sonimer-16.png, so a new size needs its own PNG.
    for (const int size : kIconSizes) {
        icon.addFile(QString(":/icons/sonimer-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
