#pragma once

#include <QByteArray>

#include <cerrno>

// A hidden name for a file made by this program: prefix and ten random letters and digits.
QByteArray RandomName(const char* prefix);

// Calls make with random names under prefix until one is free: make answers -1 with errno
// EEXIST for a name that exists (a planted link included, as make never follows one). The
// name that worked goes to chosen; -1 with errno set when none did.
template <class Make> int UnderRandomName(const char* prefix, Make make, QByteArray* chosen) {
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = RandomName(prefix);
        const int result = make(name);
        if (result >= 0) {
            *chosen = name;
            return result;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return -1;
}
