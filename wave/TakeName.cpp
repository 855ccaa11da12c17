/*
 * Splits a take's path into folder and stem and puts the names of its file, kept takes and lock
 * together from them. Each overload pair follows one rule for QString and for the file system's
 * bytes.
 */
#include "wave/TakeName.h"

#include <QFile>

namespace {

// Less the closing null that sizeof counts: 5 - 1 = 4.
constexpr qsizetype kSuffixLength = sizeof TakeName::kSuffix - 1;

} // namespace

TakeName TakeName::OfFile(const QString& filePath) {
    const qsizetype slash = filePath.lastIndexOf(u'/');
    // Only a missing slash means "."; for /a.wav the folder is empty, and Path() still gives /a.
    const QString folder = slash < 0 ? QStringLiteral(".") : filePath.left(slash);
    return TakeName(folder, StemOf(filePath.mid(slash + 1)));
}

QString TakeName::KeptFolder() const {
    return m_folder + u'/' + QLatin1StringView(kPreviousFolder) + u'/' + m_stem;
}

QString TakeName::KeptFilePath(unsigned long n) const {
    return KeptFolder() + u'/' + QString::fromLatin1(KeptFileName(n));
}

QByteArray TakeName::LockName() const {
    return FileOf(QFile::encodeName(m_stem));
}

QString TakeName::StemOf(const QString& fileName) {
    // One suffix goes, in lower case only: a.wav.wav gives a.wav, and a.WAV stays whole.
    return fileName.endsWith(QLatin1StringView(kSuffix)) ? fileName.chopped(kSuffixLength)
                                                         : fileName;
}

QByteArray TakeName::StemOf(const QByteArray& fileName) {
    return IsTakeFile(fileName) ? fileName.chopped(kSuffixLength) : fileName;
}

QByteArray TakeName::KeptFolderOf(const QByteArray& stem) {
    return QByteArray(kPreviousFolder) + '/' + stem;
}

QByteArray TakeName::KeptFileName(unsigned long n) {
    return FileOf(QByteArray::number(qulonglong(n)));
}
