#include "wave/EarlierTakeFiles.h"

#include "wave/FolderEntries.h"
#include "wave/TakeName.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

unsigned long EarlierTakeNumber(const QByteArray& fileName) {
    const QByteArray digits =
        TakeName::IsTakeFile(fileName) ? TakeName::StemOf(fileName) : QByteArray();
    // The digit test is needed because toULong alone would also accept a sign, as in "+5".
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    bool ok = false;
    const unsigned long n = digits.toULong(&ok);
    // Digits too large for unsigned long give 0, so such a file is not counted.
    return ok ? n : 0;
}

EarlierTakeNumbers ReadEarlierTakeNumbers(int folder) {
    EarlierTakeNumbers found;
    ForEachFolderEntry(folder, [&found](const char* name) {
        const unsigned long n = EarlierTakeNumber(QByteArray(name));
        if (n > 0) {
            ++found.count;
            found.highest = std::max(found.highest, n);
        }
    });
    return found;
}

// A number past the largest would wrap round to 0.wav, which no count sees: the numbers end
// there, and the file stays under its name. Only a regular file is a take: a FIFO, a device
// or a link planted under the name is left where it is, never kept as an earlier take.
bool LinkAsNewestEarlierTake(int folder, const QByteArray& name, int kept, QByteArray* keptName) {
    if (!IsTakeFileAt(folder, name)) {
        return false;
    }
    const unsigned long highest = ReadEarlierTakeNumbers(kept).highest;
    for (unsigned long n = highest + 1; n > highest; ++n) {
        const QByteArray link = TakeName::KeptFileName(n);
        if (::linkat(folder, name.constData(), kept, link.constData(), 0) == 0) {
            *keptName = link;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    errno = kNoEarlierTakeNumberLeft;
    return false;
}

bool IsTakeFileAt(int folder, const QByteArray& name) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = kNotARegularFile;
        return false;
    }
    return true;
}

QString TakeFailureText(const QString& what, int error) {
    if (error == kNotARegularFile) {
        return QStringLiteral("%1: not a regular file, so no take; it was left as it is").arg(what);
    }
    if (error == kNoEarlierTakeNumberLeft) {
        return QStringLiteral("%1: the earlier takes kept already reach the largest number, %2")
            .arg(what, QString::fromLatin1(
                           TakeName::KeptFileName(std::numeric_limits<unsigned long>::max())));
    }
    return QStringLiteral("%1: %2").arg(what, qt_error_string(error));
}
