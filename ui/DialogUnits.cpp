#include "ui/DialogUnits.h"

#include <QFont>

#include <cstdint>
#include <cstdlib>

int MulDiv(int number, int numerator, int denominator) {
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t magnitude = (std::llabs(product) * 2 + std::llabs(denominator)) /
                                   (std::int64_t{std::abs(denominator)} * 2);
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QRect DialogUnitsToPixels(int x, int y, int width, int height) {
    return QRect(MulDiv(x, kDialogBaseUnitX, 4), MulDiv(y, kDialogBaseUnitY, 8),
                 MulDiv(width, kDialogBaseUnitX, 4), MulDiv(height, kDialogBaseUnitY, 8));
}

QFont DialogFont() {
    // Arial has the widths of the template's sans-serif face closely enough for the layout;
    // fontconfig resolves it to its metric twin where it is not installed.
    QFont font("Arial");
    font.setPixelSize(11);
    return font;
}
