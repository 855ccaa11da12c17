/*
 * Turns the rows of prompt sheets into manifest entries, one for each usable take name, made from
 * the first row that has it. AddRow works row by row and, through AddTake, asks the verdict cache
 * about the take; with the missing option it lists the rows whose file is not there instead.
 * Whether a name is ambiguous is known only after the last row, so Finish takes such entries out
 * again, then the unwritable ones, before it adds the counts and saves the cache. Finish moves the
 * list out, so a builder serves for one list.
 */
#include "recording/TakeList.h"

#include "recording/CSheetModel.h"
#include "recording/DuplicateTakeNames.h"
#include "recording/RecordingControl.h"
#include "wave/TakeName.h"

#include <QFileInfo>

#include <map>

namespace {

// The text of a prompt cell: an empty cell, which a list shows as ten spaces, is an empty
// prompt; any other text is kept as it is.
QString PromptOf(const QString& text) {
    return text == CSheetModel::kEmptyCellText ? QString() : text;
}

// One take list in the making.
class TakeListBuilder {
public:
    TakeListBuilder(CVerdictCache& cache, const TakeListOptions& options,
                    const TakeListSpeaker& speaker)
        : m_folder(cache.Folder()), m_canonicalFolder(QFileInfo(m_folder).canonicalFilePath()),
          m_options(options), m_speaker(speaker), m_cache(cache) {}

    void AddRow(const PromptSheet& sheet, int row);
    TakeList Finish(const std::vector<PromptSheet>& sheets);

private:
    // The first row of a name, and whether a later row of it holds another prompt.
    struct NameUse {
        QString prompt;
        bool ambiguous = false;
    };

    void AddTake(const ManifestEntry& entry);
    void Note(const ManifestEntry& entry, const QString& reason);
    void LeaveOutAmbiguous();
    void LeaveOutUnwritable();
    void NoteCounts();

    // Declared before m_canonicalFolder, which is computed from it: members are initialised in the
    // order of their declaration.
    const QString m_folder;
    const QString m_canonicalFolder; // empty when the folder does not exist
    // Held by reference, like the speaker and the cache, so the caller's objects must outlive the
    // builder.
    const TakeListOptions& m_options;
    const TakeListSpeaker& m_speaker;
    CVerdictCache& m_cache;
    TakeList m_list;
    std::vector<TakeNameUse> m_unnamed;
    std::vector<TakeNameUse> m_missing; // the rows whose take is not there yet
    // A std::map, as in the verdict cache: a QHash growing between judgements slows them.
    std::map<QString, NameUse> m_uses;
    // Only the faults that onlyOk drops. Unreadable takes count in m_list.faults but not here, as
    // each gets a note of its own.
    int m_nFaultsLeftOut = 0;
};

void TakeListBuilder::AddRow(const PromptSheet& sheet, int row) {
    const QString name = sheet.cellText(row, kTakeNameColumn);
    const QString prompt = PromptOf(sheet.cellText(row, kPromptColumn));
    if (!IsTakeName(name)) {
        // A row blank in both cells is passed over silently. Rows count from 0 here and from 1 in
        // the notes, so row 4 is noted as 5.
        if (!prompt.trimmed().isEmpty() || !name.trimmed().isEmpty()) {
            m_unnamed.push_back({sheet.title, row + 1});
        }
        return;
    }
    // try_emplace leaves a known name untouched, so later rows are compared with the prompt of the
    // first. With prompts a, a, b, a under one name, the third row makes it ambiguous and the
    // fourth does not undo that.
    const auto [use, first] = m_uses.try_emplace(name, NameUse{prompt});
    if (!first) {
        use->second.ambiguous = use->second.ambiguous || use->second.prompt != prompt;
        return;
    }
    const QString file = TakeName::FileOf(name);
    // No separator is put between pathInTakeFolder and the file, so a folder given there must
    // bring its own. The id joins speaker and name: s1 and utt_0001 give s1-utt_0001.
    ManifestEntry entry{m_options.absolute ? QFileInfo(m_folder + u'/' + file).absoluteFilePath()
                                           : m_speaker.pathInTakeFolder + file,
                        m_speaker.id + u'-' + name,
                        name,
                        m_speaker.id,
                        m_canonicalFolder + u'/' + file,
                        prompt,
                        sheet.title,
                        row + 1,
                        {}};
    // Only the presence of the file is checked here, without the cache, so no take is judged for
    // this list; a directory of that name still counts as missing.
    if (m_options.missing) {
        if (!QFileInfo(m_folder + u'/' + file).isFile()) {
            ++m_list.missing;
            m_list.entries.push_back(entry);
        }
        return;
    }
    AddTake(entry);
}

// Sorts an entry by its verdict. A missing take counts only as missing, an unreadable one as both
// a fault and left out, and a faulty one stays in the list with its verdict unless onlyOk is set.
void TakeListBuilder::AddTake(const ManifestEntry& entry) {
    TakeVerdict verdict;
    QString error;
    switch (m_cache.Verdict(TakeName::FileOf(entry.name), &verdict, &error)) {
    case CVerdictCache::Lookup::Missing:
        ++m_list.missing;
        m_missing.push_back({entry.sheet, entry.row});
        return;
    case CVerdictCache::Lookup::Unreadable:
        ++m_list.faults;
        ++m_list.leftOut;
        Note(entry, error);
        return;
    case CVerdictCache::Lookup::Judged:
        break;
    }
    if (verdict.Grade() == TakeVerdict::Rating::fault) {
        ++m_list.faults;
        if (m_options.onlyOk) {
            ++m_nFaultsLeftOut;
            ++m_list.leftOut;
            return;
        }
    }
    m_list.entries.push_back(entry);
    m_list.entries.back().verdict = verdict;
}

void TakeListBuilder::Note(const ManifestEntry& entry, const QString& reason) {
    m_list.notes << QStringLiteral("%1 row %2, %3: %4; left out")
                        .arg(entry.sheet)
                        .arg(entry.row)
                        .arg(m_speaker.pathInTakeFolder + TakeName::FileOf(entry.name), reason);
}

// The note names every ambiguous name, while leftOut grows only by the entries really removed.
// With two such names, one of them without a take yet, both are named and leftOut rises by 1.
void TakeListBuilder::LeaveOutAmbiguous() {
    QStringList names;
    for (const auto& [name, use] : m_uses) {
        if (use.ambiguous) {
            names << name;
        }
    }
    if (names.isEmpty()) {
        return;
    }
    const qsizetype before = qsizetype(m_list.entries.size());
    // The lookup by [] adds nothing to m_uses, as AddRow registers a name before it makes the
    // entry.
    std::erase_if(m_list.entries,
                  [&](const ManifestEntry& entry) { return m_uses[entry.name].ambiguous; });
    m_list.leftOut += int(before - qsizetype(m_list.entries.size()));
    m_list.notes << QStringLiteral("Left out, as their rows hold different prompts and one file "
                                   "cannot hold them all: \"%1\"")
                        .arg(names.join(QStringLiteral("\", \"")));
}

// Runs on what LeaveOutAmbiguous has kept, so no entry is counted in leftOut by both. The kept
// entries stay in their order.
void TakeListBuilder::LeaveOutUnwritable() {
    std::vector<ManifestEntry> kept;
    for (ManifestEntry& entry : m_list.entries) {
        if (const QString reason = UnwritableReason(m_options.format, entry); !reason.isEmpty()) {
            ++m_list.leftOut;
            Note(entry, reason);
        } else {
            kept.push_back(std::move(entry));
        }
    }
    m_list.entries = std::move(kept);
}

void TakeListBuilder::NoteCounts() {
    if (m_nFaultsLeftOut > 0) {
        m_list.notes
            << (m_nFaultsLeftOut == 1
                    ? QStringLiteral("1 take with a fault left out")
                    : QStringLiteral("%1 takes with a fault left out").arg(m_nFaultsLeftOut));
    }
    // With the missing option these rows are the list itself and m_missing stays empty, so there
    // is nothing to note.
    if (!m_options.missing && m_list.missing > 0) {
        const QString count = m_list.missing == 1
                                  ? QStringLiteral("1 row has no take yet")
                                  : QStringLiteral("%1 rows have no take yet").arg(m_list.missing);
        // The three texts go in with a single arg call, so a "%2" inside a path or sheet title is
        // not taken for a place to fill.
        m_list.notes << QStringLiteral("%1 in %2: %3")
                            .arg(count,
                                 m_speaker.pathInTakeFolder.isEmpty()
                                     ? QStringLiteral("the take folder")
                                     : m_speaker.pathInTakeFolder,
                                 TakeNameUsesText(m_missing));
    }
}

TakeList TakeListBuilder::Finish(const std::vector<PromptSheet>& sheets) {
    QStringList rowNotes;
    if (!m_unnamed.empty()) {
        rowNotes << QStringLiteral("Rows with a prompt but no take name (they record nothing): %1")
                        .arg(TakeNameUsesText(m_unnamed));
    }
    if (const QString duplicates = DuplicateTakeNamesMessage(FindDuplicateTakeNames(sheets));
        !duplicates.isEmpty()) {
        rowNotes << duplicates;
    }
    m_list.rowNotes = rowNotes;
    LeaveOutAmbiguous();
    LeaveOutUnwritable();
    NoteCounts();
    // Saved once, after the last row, when every verdict this list needs has been asked for.
    m_cache.Save();
    return std::move(m_list);
}

} // namespace

// The order of sheets and rows decides which row is the first of a name, and so whose prompt,
// sheet and row number its entry carries.
TakeList MakeTakeList(const std::vector<PromptSheet>& sheets, CVerdictCache& verdicts,
                      const TakeListOptions& options, const TakeListSpeaker& speaker) {
    TakeListBuilder builder(verdicts, options, speaker);
    for (const PromptSheet& sheet : sheets) {
        for (const int row : sheet.rows) {
            builder.AddRow(sheet, row);
        }
    }
    return builder.Finish(sheets);
}
