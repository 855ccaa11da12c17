// The icon apart from the texts of Resources.cpp: it needs the display library, which the
// command-line modes that use the texts do without.
#include "ui/Resources.h"

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

} // namespace

QIcon LoadIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(QString(":/icons/sonimer-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
