#pragma once

#include "recording/TakeList.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A workbook's corpus: the take lists of every speaker who read it, as one list.
//
// With no speaker set, a workbook's takes are in its take folder; speaker S's are in the
// folder TAKEFOLDER/S/ (see SpeakerFolderOf), each with its own verdict cache. The take
// folder's own takes are listed as those of a speaker whose id is made from the workbook's
// name (see SpeakerIdOfWorkbook).

// One speaker of a corpus and the folder that holds that speaker's takes.
struct CorpusSpeaker {
    TakeListSpeaker speaker;
    QString folder;
    bool ofTakeFolder = false; // the take folder's own takes, no speaker set
};

// A speaker's id for the workbook's file name less its suffix: every character a speaker's id
// cannot hold turned into '_', cut to the longest id, "speaker" when nothing is left; then,
// while it is one of taken (the take folder's speaker folders), '_' after it.
QString SpeakerIdOfWorkbook(const QString& workbook, const std::vector<QString>& taken);

// The speakers of a take folder, by id in byte order: the take folder's own takes, then every
// folder in it whose name is a speaker's id (a folder itself, never a link to one). With only
// set, that speaker alone, whether or not its folder exists yet.
std::vector<CorpusSpeaker> CorpusSpeakers(const QString& takeFolder, const QString& workbook,
                                          const QString& only = {});

// How much of the corpus each speaker read.
struct SpeakerFigures {
    QString id;
    int takes = 0;
    double seconds = 0;
};

struct CorpusList {
    TakeList list;
    std::vector<SpeakerFigures> speakers;
    // "12 takes listed, 1 left out, 2 missing; recorded: ann 0.50 h, bob 0.25 h", or for a
    // list of the rows without a take "3 rows without a take listed".
    QString Summary(bool missingList) const;
};

// The verdict cache of a speaker's folder.
using SpeakerVerdicts = std::function<std::shared_ptr<CVerdictCache>(const QString& folder)>;

// Every speaker's take list, one after another; the notes of the rows said once. The take
// folder's own takes are left out when other speakers have a folder and it holds none of them
// (its rows are not missing: no one recorded there). For kaldi, a speaker whose id is another's
// and a "-" and more is left out and named, as its utterance ids would sort among the other's.
CorpusList MakeCorpusList(const std::vector<PromptSheet>& sheets,
                          const std::vector<CorpusSpeaker>& speakers,
                          const SpeakerVerdicts& verdicts, const TakeListOptions& options);
