#pragma once

#include "check/TakeVerdict.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>

// The verdicts on the take files of one take folder, kept in the folder's hidden
// ".recording/verdicts" so that a take is read once for as long as it stays as it is: an
// entry holds for a file of its name with the same size and modification time. The file is
// written whole under a temporary name and renamed over the old one, so a running program
// never reads half of one; a file that is damaged in any way (a line that does not parse, a
// checksum that does not match, one cut short by a crash) is ignored as a whole and written
// anew.
// Any thread; the verdicts are the file's own, as `--check` gives them.
class CVerdictCache {
public:
    enum class Lookup {
        Judged,     // the verdict is in
        Missing,    // no regular file of that name
        Unreadable, // the file is there but cannot be judged; error says why
    };

    // What tells one state of a file from another.
    struct FileKey {
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
        bool operator==(const FileKey&) const = default;
    };
    // The key of the regular file at path (links followed); false when there is none.
    static bool KeyOf(const QString& path, FileKey* key);

    // Reads the folder's cache file, when there is a sound one.
    explicit CVerdictCache(const QString& folder);

    const QString& Folder() const { return m_strFolder; }

    // The verdict on the file name (".wav" included) in the folder: the kept one while the
    // file is unchanged, else judged now and kept.
    Lookup Verdict(const QString& name, TakeVerdict* verdict, QString* error);
    // Writes the kept verdicts back when any changed, leaving out the files that have gone.
    // False when the file could not be written; nothing is lost but the time to judge again.
    bool Save();

    // The name of the cache file in the take folder.
    static constexpr const char* kCacheFile = ".recording/verdicts";

private:
    struct Entry {
        FileKey key;
        TakeVerdict verdict;
    };

    static bool KeyOfFile(const QByteArray& path, FileKey* key);
    QByteArray PathOf(const QString& name) const;
    bool Load();
    bool ParseLine(const QByteArray& line);
    QByteArray Text() const;

    const QString m_strFolder;
    std::mutex m_mutex;
    // By the file's name as the file system has it. A std::map, not a QHash: the storage that
    // a QHash grows between the judgements slows the judging itself by half as much again.
    std::map<QByteArray, Entry> m_entries;
    bool m_bChanged = false;
};
