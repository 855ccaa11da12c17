#include "app/UserLocale.h"

#include <QString>

#include <clocale>

NumberFormat UseUserLocale() {
    std::setlocale(LC_ALL, "");
    // The separator is text of the locale's character set: one or more bytes.
    const QString point = QString::fromLocal8Bit(std::localeconv()->decimal_point);
    NumberFormat numbers;
    if (!point.isEmpty()) {
        numbers.decimalPoint = point.toStdU16String();
    }
    return numbers;
}
