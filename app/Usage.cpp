/*
 * Holds the help text and the way a usage error is reported, which shows the reason first and then
 * the same help on the same stream.
 */
#include "app/Usage.h"

void PrintUsage(std::FILE* stream) {
    // fputs takes the text as it is, so a percent sign needs no doubling, and it adds no newline,
    // so the text ends with its own. Descriptions start at column 22, counted from 0, and
    // continuation lines are indented to match. The limit is given in both units: 13 hours times
    // 3600 is 46800 seconds.
    std::fputs("Usage: sonimer [WORKBOOK]\n"
               "  or:  sonimer --record NAME [--seconds S]\n"
               "  or:  sonimer --check PATH...\n"
               "  or:  sonimer --dump WORKBOOK\n"
               "\n"
               "Records spoken prompts: open a workbook of prompts (.xls, .xlsx, .ods) or a text\n"
               "list (.csv, .tsv, .txt), choose a prompt and press Enter to record it into a WAV\n"
               "file named after the row's second column.\n"
               "\n"
               "  WORKBOOK            open this workbook at start-up\n"
               "  --record NAME       record the default sound input into NAME.wav (NAME itself\n"
               "                      when it ends in .wav) and print its length, peak and RMS\n"
               "                      level and the sound lost, if any (a microphone check)\n"
               "  --seconds S         length of that take in seconds, above 0 and at most\n"
               "                      46800 (13 hours; default 5)\n"
               "  --check PATH...     check the takes in these WAV files and take folders (their\n"
               "                      subfolders too, but not previous/ or hidden ones): one\n"
               "                      line per take with its seconds, peak and RMS level in\n"
               "                      dBFS, clipped runs and verdict; exit 1 on any fault\n"
               "  --dump WORKBOOK     print every worksheet as the prompt lists show it (UTF-8)\n"
               "  --help              show this help\n"
               "  --version           show the version\n",
               stream);
}

int ReportUsageError(const QString& what) {
    std::fprintf(stderr, "sonimer: %s\n\n", what.toLocal8Bit().constData());
    PrintUsage(stderr);
    // Callers can pass this straight on as the exit status.
    return 2;
}
