#pragma once

#include "check/TakeVerdict.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A manifest of recorded takes in the formats that speech and TTS toolkits read, one line per
// take with the prompt that was read and its speaker:
//  - tsv: a header line, then file, prompt, seconds, sheet, row, verdict and speaker, separated
//    by TABs, a backslash, TAB, LF, CR or NUL inside a cell written as a backslash and a letter;
//  - ljspeech: metadata.csv lines "id|text|text", no header, nothing escaped;
//  - jsonl: one JSON object a line, audio_filepath, duration and text first, then speaker,
//    sheet, row and verdict, every line break \u-escaped;
//  - kaldi: wav.scp ("id path"), text ("id text"), utt2spk, spk2utt and utt2dur, sorted by id
//    as Kaldi's tools require (byte order).
// All UTF-8. A take whose text or name a format cannot hold exactly (see UnwritableReason) is
// never written changed: it is left out.
//
// A dataset folder holds what a toolkit reads as it is: the list under the name the toolkit
// looks for (see DatasetFileNames) and, but for kaldi, whose wav.scp names the takes in full,
// the audio as wavs/ID.wav, a link to each take.
enum class ManifestFormat { Tsv, LjSpeech, JsonLines, Kaldi };

// One line: a prompt row and the take file it records into.
struct ManifestEntry {
    QString file; // as a list outside a dataset folder writes it: in the take folder, or absolute
    QString id;   // the utterance: the speaker's id, "-" and the take's name
    QString name; // the take's name, its file name less ".wav"
    QString speaker; // the id of who read it
    QString take;    // the take file's absolute path, which a dataset folder's links point at
    QString prompt;  // the cell's text, as it is
    QString sheet;   // the sheet's title
    int row = 0;     // as the workbook numbers it, from 1
    // The take's verdict; none in a list of the rows that have no take yet, which leaves out
    // the seconds and the verdict.
    std::optional<TakeVerdict> verdict;
};

// "tsv", "ljspeech", "jsonl" or "kaldi"; false for any other text.
bool ManifestFormatNamed(const QString& name, ManifestFormat* format);
QStringList ManifestFormatNames();

// Why entry cannot be written in format as it is (a character the format has no way to hold),
// or an empty string when it can.
QString UnwritableReason(ManifestFormat format, const ManifestEntry& entry);

// What a manifest's text is made for.
enum class ManifestLayout {
    List,        // one file (or standard output) of the takes, paths as ManifestEntry::file
    MissingList, // the same of the rows without a take: no seconds, no verdict
    Dataset,     // a dataset folder: paths of the links in it (wavs/ID.wav) or absolute
};

// Whether format's output is always a dataset folder: all but tsv, whose list may be one file
// (what it was before dataset folders) unless it is told of a folder.
bool AlwaysDataset(ManifestFormat format);
// The names of a dataset folder's list files, in the order of ManifestTexts.
QStringList DatasetFileNames(ManifestFormat format);
// Whether a dataset folder of format holds the audio as wavs/ID.wav links.
bool DatasetLinksAudio(ManifestFormat format);
// The link of an entry's take in a dataset folder: "wavs/ID.wav".
QString DatasetAudioName(const ManifestEntry& entry);
// The texts of a manifest: one for a list, one per DatasetFileNames for a dataset folder.
QList<QByteArray> ManifestTexts(ManifestFormat format, const std::vector<ManifestEntry>& entries,
                                ManifestLayout layout);
// Writes each text to its file, each whole or not at all (see CReplacingFile): every file is
// written before the first is renamed over its name. On false, error says which file failed
// and why, and a file not yet renamed is as it was.
bool SaveManifest(const QStringList& files, const QList<QByteArray>& texts, QString* error);
