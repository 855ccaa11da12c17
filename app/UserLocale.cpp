#include "app/UserLocale.h"

#include <QString>

#include <clocale>

NumberFormat UseUserLocale() {
    // Only what the program takes from the C library's locale is read: the character set, the
    // decimal separator and the language of the system's error texts. Each category is a file
    // the C library opens; the application objects of the window and the take read the rest
    // themselves when they are made.
    for (const int category : {LC_CTYPE, LC_NUMERIC, LC_MESSAGES}) {
        std::setlocale(category, "");
    }
    // The separator is text of the locale's character set: one or more bytes.
    const QString point = QString::fromLocal8Bit(std::localeconv()->decimal_point);
    NumberFormat numbers;
    if (!point.isEmpty()) {
        numbers.decimalPoint = point.toStdU16String();
    }
    return numbers;
}
