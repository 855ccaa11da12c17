#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

// The naming rule of takes. The take of the name STEM (a prompt's name cell) in the take
// folder FOLDER is the file FOLDER/STEM.wav; the earlier takes a re-take keeps are
// FOLDER/previous/STEM/N.wav, N from 1 up; its lock holds the name STEM.wav in the folder (see
// CTakeNameLock). Every place that needs a take's file, its earlier takes, its lock, or a
// take's name from its file asks this type, so the rule is written here only.
// Names as the file system has them (QByteArray) serve the code that works in an open folder.
class TakeName {
public:
    static constexpr char kSuffix[] = ".wav";
    static constexpr char kPreviousFolder[] = "previous";

    TakeName(QString folder, QString stem) : m_folder(std::move(folder)), m_stem(std::move(stem)) {}
    // The take whose file is filePath, FOLDER/STEM.wav; a file name alone is one in ".".
    static TakeName OfFile(const QString& filePath);

    const QString& Folder() const { return m_folder; }
    const QString& Stem() const { return m_stem; }
    // FOLDER/STEM, what the recorder is given; FOLDER/STEM.wav; STEM.wav.
    QString Path() const { return m_folder + u'/' + m_stem; }
    QString FilePath() const { return FileOf(Path()); }
    QString FileName() const { return FileOf(m_stem); }
    // FOLDER/previous/STEM, and the earlier take N in it.
    QString KeptFolder() const;
    QString KeptFilePath(unsigned long n) const;
    // The name the take's lock holds in its folder, as the file system has it: STEM.wav.
    QByteArray LockName() const;

    // The file of a stem, or of a path less ".wav".
    static QString FileOf(const QString& stem) { return stem + QLatin1StringView(kSuffix); }
    static QByteArray FileOf(const QByteArray& stem) { return stem + kSuffix; }
    // Whether a file name ends in ".wav", and the name less it (as it is without one).
    static bool IsTakeFile(QByteArrayView fileName) { return fileName.endsWith(kSuffix); }
    static QString StemOf(const QString& fileName);
    static QByteArray StemOf(const QByteArray& fileName);
    // previous/STEM, relative to the take folder; N.wav, relative to that.
    static QByteArray KeptFolderOf(const QByteArray& stem);
    static QByteArray KeptFileName(unsigned long n);

private:
    QString m_folder;
    QString m_stem;
};
