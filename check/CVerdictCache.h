#pragma once

#include "check/TakeOverview.h"
#include "check/TakeVerdict.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <mutex>

// The verdicts on the take files of one take folder, kept in the folder's hidden
// ".recording/verdicts" so that a take is read once for as long as it stays as it is: an
// entry holds for a file of its name on the same device and inode with the same size,
// modification and status-change times, so a file put in place of another or changed in any
// way is judged again. The file is written whole under a temporary name and renamed over the
// old one, so a running program never reads half of one and a link or FIFO planted under its
// name is replaced, never followed. It is read on first use, not when the object is made, and
// only when it is a regular file no longer than its folder's takes could fill; a file that
// fails that or is damaged in any way (a line that does not parse, a checksum that does not
// match, one cut short by a crash) is ignored as a whole and written anew.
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
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const FileKey&) const = default;
    };
    // Reads nothing yet: the folder's cache file is read on first use.
    explicit CVerdictCache(const QString& folder);

    const QString& Folder() const { return m_strFolder; }

    // The verdict on the file name (".wav" included) in the folder: the kept one while the
    // file is unchanged, else judged now and kept.
    // The key of the file judged goes to key when it is given. With overview the file is
    // read, whatever is kept, and its overview made in the same pass.
    Lookup Verdict(const QString& name, TakeVerdict* verdict, QString* error,
                   FileKey* key = nullptr, TakeOverview* overview = nullptr);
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

    // The key of the regular file at path (links followed), which is opened to show that it
    // can be read now: Judged with the key, Missing when there is no regular file there,
    // Unreadable with the reason in error when it cannot be opened.
    static Lookup KeyOfFile(const QByteArray& path, FileKey* key, QString* error);
    QByteArray PathOf(const QString& name) const;
    // Reads the cache file once; one that fails is dropped and written anew. Under m_mutex.
    void LoadOnce();
    bool Load();
    bool ReadCacheFile(QByteArray* text) const;
    qint64 LongestCacheFile() const;
    bool ParseLine(const QByteArray& line);
    QByteArray Text() const;

    const QString m_strFolder;
    std::mutex m_mutex;
    // By the file's name as the file system has it. A std::map, not a QHash: the storage that
    // a QHash grows between the judgements slows the judging itself by half as much again.
    std::map<QByteArray, Entry> m_entries;
    bool m_bLoaded = false;
    bool m_bChanged = false;
};
