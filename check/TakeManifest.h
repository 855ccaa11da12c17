#pragma once

#include "check/TakeVerdict.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A manifest of recorded takes in the formats that speech and TTS toolkits read, one line per
// take with the prompt that was read:
//  - tsv: a header line, then file, prompt, seconds, sheet, row and verdict, separated by TABs,
//    a backslash, TAB, LF, CR or NUL inside a cell written as a backslash and a letter;
//  - ljspeech: metadata.csv lines "id|text|text", no header, nothing escaped;
//  - jsonl: one JSON object a line, audio_filepath, duration and text first, then sheet, row
//    and verdict, every line break \u-escaped;
//  - kaldi: the pair wav.scp ("id path") and text ("id text"), sorted by id as Kaldi's tools
//    require (byte order).
// All UTF-8. A take whose text or name a format cannot hold exactly (see UnwritableReason) is
// never written changed: it is left out.
enum class ManifestFormat { Tsv, LjSpeech, JsonLines, Kaldi };

// One line: a prompt row and the take file it records into.
struct ManifestEntry {
    QString file;   // as written: relative to the take folder, or absolute
    QString id;     // the take's name, its file name less ".wav"
    QString prompt; // the cell's text, as it is
    QString sheet;  // the sheet's title
    int row = 0;    // as the workbook numbers it, from 1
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

// The files a manifest goes to: output itself, but for kaldi wav.scp and text in output when
// it names a folder (an existing one, or ends in "/"), else output.wav.scp and output.text.
QStringList ManifestFiles(ManifestFormat format, const QString& output);
// The texts of those files, in their order; takes: false for a list of the rows without a take.
QList<QByteArray> ManifestTexts(ManifestFormat format, const std::vector<ManifestEntry>& entries,
                                bool takes = true);
// Writes each text to its file, each whole or not at all (see CReplacingFile): every file is
// written before the first is renamed over its name. On false, error says which file failed
// and why, and a file not yet renamed is as it was.
bool SaveManifest(const QStringList& files, const QList<QByteArray>& texts, QString* error);
