/*
 * Prints a level to one decimal; NaN and both infinities become "-inf".
 */
#include "check/DecibelText.h"

#include <cmath>

QString DecibelText(double db) {
    return std::isfinite(db) ? QString::number(db, 'f', 1) : QStringLiteral("-inf");
}
