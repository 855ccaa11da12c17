/*
 * Gathers the takes of several speakers into one list with its figures. CorpusSpeakers scans the
 * take folder for speakers; MakeCorpusList makes a list for each of them, appends it to the
 * corpus, drops the speakers whose ids clash when the format is Kaldi, and counts last, so the
 * figures cover just the entries that stay. Summary words the finished result. The later steps
 * tell one speaker's entries from another's by the id alone, so the ids within a corpus have to
 * differ.
 */
#include "recording/CorpusList.h"

#include "check/SpeakerFolder.h"
#include "wave/FolderEntries.h"
#include "wave/TakeName.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cut in SpeakerIdOfWorkbook relies on IsSpeakerId accepting ids of this length.
constexpr qsizetype kLongestSpeakerId = 32;

// Asks IsSpeakerId about an id of one character, so the allowed characters are defined in one
// place; a character passes only if it is an id by itself.
bool IsSpeakerIdChar(QChar c) {
    return IsSpeakerId(QString(c));
}

// The names of the speaker folders in the take folder: real folders, links not followed.
std::vector<QString> SpeakerFolderNames(const QString& takeFolder) {
    std::vector<QString> names;
    const int folder =
        ::open(QFile::encodeName(takeFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A take folder that cannot be opened, one not made yet included, counts as having no speaker
    // folders.
    if (folder < 0) {
        return names;
    }
    ForEachFolderEntry(folder, [&](const char* name) {
        struct stat entry {};
        const QString id = QFile::decodeName(name);
        // The name is tested first, so fstatat is called only for names that could be speakers.
        // For a link it describes the link itself, which S_ISDIR then turns down.
        if (IsSpeakerId(id) && ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(entry.st_mode)) {
            names.push_back(id);
        }
    });
    ::close(folder);
    // A folder is read in no promised order. The comparison is of UTF-8 bytes because QString's
    // own compares UTF-16 units, which can order some characters differently.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

// Whether the folder holds a file named as a take is, a link to one too.
bool HoldsTakeFiles(const QString& path) {
    const int folder =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    bool holds = false;
    ForEachFolderEntry(folder, [&](const char* name) {
        struct stat entry {};
        // Once a take is found, the remaining entries cost no more name tests or fstatat calls. A
        // link is not a directory here, so it counts even when its target is gone.
        holds = holds || (TakeName::IsTakeFile(name) &&
                          ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                          !S_ISDIR(entry.st_mode));
    });
    ::close(folder);
    return holds;
}

// For "ann" the speaker is {"ann", "ann/"}; the take folder's own takes get an empty second part
// instead (see CorpusSpeakers).
CorpusSpeaker SpeakerOf(const QString& takeFolder, const QString& id) {
    return {{id, id + u'/'}, SpeakerFolderOf(takeFolder, id), false};
}

// Moves the entries out of list and adds up its counts. The rowNotes are not merged here:
// MakeCorpusList sets them itself.
void Append(TakeList& into, TakeList&& list) {
    into.entries.insert(into.entries.end(), std::make_move_iterator(list.entries.begin()),
                        std::make_move_iterator(list.entries.end()));
    into.notes << list.notes;
    into.missing += list.missing;
    into.faults += list.faults;
    into.leftOut += list.leftOut;
}

// The id of a speaker whose utterance ids sort among those of another, or empty.
QString OverlappingSpeaker(const QString& id, const std::vector<CorpusSpeaker>& speakers) {
    for (const CorpusSpeaker& other : speakers) {
        // With "ann" listed, "ann-b" overlaps it and "anna" does not. The added "-" also keeps a
        // speaker from matching its own id.
        if (id.startsWith(other.speaker.id + u'-')) {
            return other.speaker.id;
        }
    }
    return {};
}

// Ids are compared with those of all the speakers given, even one whose takes are already out: of
// "ann", "ann-b" and "ann-b-c", both longer ones go.
void LeaveOutOverlapping(CorpusList& corpus, const std::vector<CorpusSpeaker>& speakers) {
    for (const CorpusSpeaker& speaker : speakers) {
        const QString& id = speaker.speaker.id;
        const QString other = OverlappingSpeaker(id, speakers);
        const auto of = [&](const ManifestEntry& entry) { return entry.speaker == id; };
        const auto count =
            std::count_if(corpus.list.entries.begin(), corpus.list.entries.end(), of);
        // A speaker without entries has nothing to leave out and gets no note.
        if (other.isEmpty() || count == 0) {
            continue;
        }
        std::erase_if(corpus.list.entries, of);
        corpus.list.leftOut += int(count);
        corpus.list.notes << QStringLiteral("The %1 takes of speaker %2 left out: the id begins "
                                            "with speaker %3's and a \"-\", so Kaldi's tools "
                                            "cannot sort their utterances apart")
                                 .arg(count)
                                 .arg(id, other);
    }
}

// A speaker whose takes were all left out still gets figures, with 0 takes. An entry without a
// verdict counts as a take of 0 seconds.
void Count(CorpusList& corpus, const std::vector<CorpusSpeaker>& speakers) {
    for (const CorpusSpeaker& speaker : speakers) {
        SpeakerFigures figures{speaker.speaker.id};
        for (const ManifestEntry& entry : corpus.list.entries) {
            if (entry.speaker == figures.id) {
                ++figures.takes;
                figures.seconds += entry.verdict ? entry.verdict->seconds : 0.0;
            }
        }
        corpus.speakers.push_back(figures);
    }
}

} // namespace

QString SpeakerIdOfWorkbook(const QString& workbook, const std::vector<QString>& taken) {
    // Only the last suffix goes: "day.1.xlsx" gives "day.1" before its characters are checked.
    QString id = QFileInfo(workbook).completeBaseName().left(kLongestSpeakerId);
    for (QChar& c : id) {
        c = IsSpeakerIdChar(c) ? c : QChar(u'_');
    }
    // Happens for an empty path and for a file name that is nothing but a suffix.
    if (id.isEmpty()) {
        id = QStringLiteral("speaker");
    }
    while (!IsSpeakerId(id) || std::find(taken.begin(), taken.end(), id) != taken.end()) {
        id = (id.size() < kLongestSpeakerId ? id : id.chopped(1)) + u'_';
    }
    return id;
}

std::vector<CorpusSpeaker> CorpusSpeakers(const QString& takeFolder, const QString& workbook,
                                          const QString& only) {
    if (!only.isEmpty()) {
        return {SpeakerOf(takeFolder, only)};
    }
    // The folder names are needed first, as the id made from the workbook's name must not equal
    // one of them.
    const std::vector<QString> names = SpeakerFolderNames(takeFolder);
    // The take folder's own takes stay in front whatever their id: "zoe" made from the workbook
    // comes before a folder "ann".
    std::vector<CorpusSpeaker> speakers{
        {{SpeakerIdOfWorkbook(workbook, names), QString()}, takeFolder, true}};
    for (const QString& name : names) {
        speakers.push_back(SpeakerOf(takeFolder, name));
    }
    return speakers;
}

QString CorpusList::Summary(bool missingList) const {
    const int listed = int(list.entries.size());
    if (missingList) {
        return listed == 1 ? QStringLiteral("1 row without a take listed")
                           : QStringLiteral("%1 rows without a take listed").arg(listed);
    }
    QStringList hours;
    for (const SpeakerFigures& speaker : speakers) {
        // 1800 seconds read "0.50 h (1800 s)".
        hours << QStringLiteral("%1 %2 h (%3 s)")
                     .arg(speaker.id)
                     .arg(speaker.seconds / 3600, 0, 'f', 2)
                     .arg(speaker.seconds, 0, 'f', 0);
    }
    return QStringLiteral("%1 %2 listed, %3 left out, %4 missing; recorded: %5")
        .arg(listed)
        .arg(listed == 1 ? QStringLiteral("take") : QStringLiteral("takes"))
        .arg(list.leftOut)
        .arg(list.missing)
        .arg(hours.isEmpty() ? QStringLiteral("nothing") : hours.join(QStringLiteral(", ")));
}

CorpusList MakeCorpusList(const std::vector<PromptSheet>& sheets,
                          const std::vector<CorpusSpeaker>& speakers,
                          const SpeakerVerdicts& verdicts, const TakeListOptions& options) {
    CorpusList corpus;
    std::vector<CorpusSpeaker> listed;
    for (const CorpusSpeaker& speaker : speakers) {
        // A lone speaker is kept even when the folder holds no takes, so its rows are still gone
        // through.
        if (speaker.ofTakeFolder && speakers.size() > 1 && !HoldsTakeFiles(speaker.folder)) {
            continue;
        }
        TakeList list = MakeTakeList(sheets, *verdicts(speaker.folder), options, speaker.speaker);
        // Assigned, not appended: each list is made from the same sheets, and adding them up would
        // repeat the notes for every speaker.
        corpus.list.rowNotes = list.rowNotes;
        Append(corpus.list, std::move(list));
        listed.push_back(speaker);
    }
    // Works on listed, so a take folder skipped above cannot make another speaker overlap, and
    // runs before Count, which must not see the dropped entries.
    if (options.format == ManifestFormat::Kaldi) {
        LeaveOutOverlapping(corpus, listed);
    }
    Count(corpus, listed);
    return corpus;
}
