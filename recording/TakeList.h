#pragma once

#include "check/CVerdictCache.h"
#include "check/TakeManifest.h"
#include "recording/PromptSheet.h"

#include <QString>
#include <QStringList>

#include <vector>

// What goes into a take list of a workbook's sheets and how.
struct TakeListOptions {
    ManifestFormat format = ManifestFormat::Tsv;
    bool onlyOk = false;   // leave out the takes whose verdict has a fault
    bool missing = false;  // list the rows that have no take yet instead of the takes
    bool absolute = false; // absolute paths rather than paths in the take folder
};

// Whose takes a list holds: the speaker's id, and the path of the speaker's folder in the take
// folder ("" for the take folder itself, else "ID/").
struct TakeListSpeaker {
    QString id;
    QString pathInTakeFolder;
};

// The lines of a take list, in sheet and row order, and what the user is to be told of it.
struct TakeList {
    std::vector<ManifestEntry> entries;
    // The rows with a prompt but no take name and the names that several rows use: of the
    // workbook, whoever reads it.
    QStringList rowNotes;
    // The takes left out and why, the rows without a take named; one message each.
    QStringList notes;
    int missing = 0; // rows with a take name and no take yet
    int faults = 0;  // takes with a fault, or that cannot be read
    int leftOut = 0; // takes not listed: the list cannot hold them as they are (see
                     // MakeTakeList), they cannot be read, or have a fault under onlyOk

    // A take is missing, has a fault or is left out.
    bool Failed() const { return missing > 0 || faults > 0 || leftOut > 0; }
};

// The take list of the sheets whose takes go to the folder of verdicts, with the verdicts of
// `--check` from that cache (a take is read only when it is new or changed), which is saved. A
// row's take is NAME.wav in the folder, NAME its take name. A name that several rows use is one
// file: it is listed once, at its first row, when those rows hold the same prompt, and left
// out when they do not, as nothing tells which prompt the file holds. A take whose name or
// prompt the format cannot hold as it is is left out too.
// Every entry carries speaker's id, and its utterance id begins with it.
TakeList MakeTakeList(const std::vector<PromptSheet>& sheets, CVerdictCache& verdicts,
                      const TakeListOptions& options, const TakeListSpeaker& speaker);
