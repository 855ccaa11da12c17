/*
 * Judges the takes named on the command line or found in folders, printing a tab-separated line
 * for each and a summary last. RunTakeCheck passes a folder to CheckFolder, which calls itself for
 * subfolders, and other paths to CheckFile. One CheckCounts travels through all of them, gathering
 * the tallies and holding the checked output. What cannot be judged is told on standard error and
 * counted as skipped. A fault or a skip makes the exit status 1, while warnings alone leave it 0.
 */
#include "app/TakeCheck.h"

#include "app/CCommandLine.h"
#include "app/StandardOutput.h"
#include "check/CTakeAnalyzer.h"
#include "check/DecibelText.h"
#include "check/TabSeparated.h"
#include "wave/TakeName.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string_view>

namespace {

// The takes judged so far, and the output their lines go to.
struct CheckCounts {
    int ok = 0;
    int warnings = 0;
    int faults = 0;
    // Counts both files that could not be judged and folders that could not be read.
    int skipped = 0;
    CStandardOutput out;
};

void PrintLine(const QString& line, CheckCounts& counts) {
    const QByteArray bytes = (line + u'\n').toLocal8Bit();
    // The result can be ignored here: out remembers a failed write, and Finish tells it at the end
    // of the run.
    counts.out.Write(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void Skip(const QString& path, const QString& reason, CheckCounts& counts) {
    std::fprintf(stderr, "sonimer: %s: %s, skipped\n", path.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
    ++counts.skipped;
}

void CheckFile(const QString& path, CheckCounts& counts) {
    TakeVerdict verdict;
    QString error;
    if (!CTakeAnalyzer::JudgeFile(path, &verdict, &error)) {
        Skip(path, error, counts);
        return;
    }
    const QString line = QStringList{TabSeparatedCell(path),
                                     QString::number(verdict.seconds, 'f', 2),
                                     DecibelText(verdict.peakDb),
                                     DecibelText(verdict.rmsDb),
                                     QString::number(verdict.clippedRuns),
                                     verdict.Text()}
                             .join('\t');
    PrintLine(line, counts);
    switch (verdict.Grade()) {
    case TakeVerdict::Rating::ok:
        ++counts.ok;
        break;
    case TakeVerdict::Rating::warning:
        ++counts.warnings;
        break;
    case TakeVerdict::Rating::fault:
        ++counts.faults;
        break;
    }
}

// The folder's WAV files by name, then its folders, except hidden ones (the recording
// locks, unfinished takes) and the earlier takes in previous/; links to folders are not
// followed, so no loop can form. Every entry named as a WAV file is judged, also a FIFO, a
// device or a broken link, which the reader refuses with its reason.
void CheckFolder(const QString& path, CheckCounts& counts) {
    const QDir folder(path);
    if (!folder.isReadable()) {
        Skip(path, QStringLiteral("the folder cannot be read"), counts);
        return;
    }
    // Hidden entries stay out because QDir::Hidden is not asked for. DirsLast puts a folder's own
    // takes ahead of those in its subfolders.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        // Built on the path as it was given, so a relative argument yields relative paths in the
        // output.
        const QString entryPath = folder.filePath(entry.fileName());
        if (!entry.isDir()) {
            if (entry.fileName().endsWith(QLatin1StringView(TakeName::kSuffix),
                                          Qt::CaseInsensitive)) {
                CheckFile(entryPath, counts);
            }
        } else if (!entry.isSymLink() &&
                   entry.fileName() != QLatin1StringView(TakeName::kPreviousFolder)) {
            CheckFolder(entryPath, counts);
        }
    }
}

void PrintSummary(CheckCounts& counts) {
    // Skipped entries are not takes: 3 ok, 1 warning, 1 fault and 2 skipped give "checked 5 takes:
    // 3 ok, 1 with warnings, 1 with faults, 2 skipped".
    const int takes = counts.ok + counts.warnings + counts.faults;
    QString summary = QStringLiteral("checked %1 %2: %3 ok, %4 with warnings, %5 with faults")
                          .arg(takes)
                          .arg(takes == 1 ? QStringLiteral("take") : QStringLiteral("takes"))
                          .arg(counts.ok)
                          .arg(counts.warnings)
                          .arg(counts.faults);
    if (counts.skipped > 0) {
        summary += QStringLiteral(", %1 skipped").arg(counts.skipped);
    }
    PrintLine(summary, counts);
}

} // namespace

int RunTakeCheck(const CCommandLine& commandLine) {
    CheckCounts counts;
    for (const QString& path : commandLine.Paths()) {
        // The filters of CheckFolder apply to what it finds, not to what is named here: a file is
        // judged whatever its suffix, and a hidden or linked folder is entered.
        if (QFileInfo(path).isDir()) {
            CheckFolder(path, counts);
        } else {
            CheckFile(path, counts);
        }
    }
    PrintSummary(counts);
    return counts.out.Finish(counts.faults == 0 && counts.skipped == 0 ? 0 : 1);
}
