/*
 * Draws each name from the system's random source, for UnderRandomName to try.
 */
#include "wave/RandomName.h"

#include <QRandomGenerator>

QByteArray RandomName(const char* prefix) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(prefix);
    for (int i = 0; i < 10; ++i) {
        // Less the terminating zero: indices run from 0 to 35.
        name += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    }
    return name;
}
