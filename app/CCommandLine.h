#pragma once

#include "audio/PauseSettings.h"
#include "check/TakeManifest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

class QCommandLineParser;

// The program's command line: one table of options for every mode, the mode the arguments
// ask for, the values that mode runs with, or what is wrong with them. Reading it needs no
// application object, so a headless mode is chosen before any is made and never makes a
// QApplication; Qt's own options (-platform NAME, -style NAME, ...) are known to the table,
// go with the window only and reach QApplication untouched.
class CCommandLine {
public:
    enum class Mode {
        Window, // sonimer [WORKBOOK]
        // sonimer --record NAME [--seconds S] [--until-pause [--pause S]] [--input SOURCE]
        //     [--speaker ID]
        Record,
        ListInputs, // sonimer --list-inputs
        Check,      // sonimer --check PATH...
        Dump,       // sonimer --dump WORKBOOK
        Manifest,   // sonimer --manifest WORKBOOK [--format F] [--output DIR] [--speaker ID] ...
        Help,       // --help or -h, whatever else is given
        Version,    // --version, whatever else is given but --help
        UsageError, // see ReportUsageError()
    };

    // Reads the arguments as main receives them, the program's name first.
    CCommandLine(int argc, char** argv);

    Mode GetMode() const { return m_mode; }

    // --record's NAME, as given.
    const QString& TakeName() const { return m_takeName; }
    // --seconds' S: above 0 and at most kLongestTakeSeconds, 5 when not given.
    double TakeSeconds() const { return m_takeSeconds; }
    // --until-pause: the take ends at the first pause after speech, one of --pause's length
    // (and the default tail).
    bool UntilPause() const { return m_bUntilPause; }
    const PauseSettings& Pause() const { return m_pause; }
    // --input's SOURCE, the name of the sound server's source to record from; empty for the
    // default.
    const QString& Input() const { return m_input; }
    // --check's PATHs.
    const QStringList& Paths() const { return m_paths; }
    // --manifest's choices: --format (tsv when not given), --output (empty: standard output,
    // also when --output names it: "-", /dev/stdout, or a path to what standard output is),
    // --only-ok, --missing and --absolute.
    ManifestFormat Format() const { return m_format; }
    const QString& Output() const { return m_output; }
    bool OnlyOk() const { return m_bOnlyOk; }
    bool Missing() const { return m_bMissing; }
    bool Absolute() const { return m_bAbsolute; }
    // --speaker's ID, a speaker id (IsSpeakerId); empty when not given. --record records into
    // that speaker's folder; --manifest lists that speaker's takes alone, and every speaker's
    // when it is empty.
    const QString& Speaker() const { return m_speaker; }
    // The workbook for --dump, --manifest or the window, empty when none: the argument's own bytes,
    // as a file name need not be valid in the locale's encoding.
    const QByteArray& Workbook() const { return m_workbook; }
    // Whether -platform names where the window shows, so no display variable is needed.
    bool NamesPlatform() const { return m_namesPlatform; }

    // Prints the help on standard output: the usage lines, the description, every option's
    // explanation, the modes, the keys of a prompt list, where the takes go and the exit
    // status. The manual page is made from it.
    static void PrintHelp();
    // Prints "sonimer: " and the error, a blank line and the usage (the usage lines, the
    // description and the options) on standard error; returns the exit status of a usage
    // error, 2.
    int ReportUsageError() const;

    // A WAV file holds at most 4 GiB: about 13.5 hours of the recorder's 88200 bytes a second.
    static constexpr double kLongestTakeSeconds = 13 * 3600;

private:
    struct Parsed;
    QString Decide(const Parsed& parsed);
    QString TakeValues(const Parsed& parsed);
    QString TakePositionals(const Parsed& parsed);
    QString ManifestValues(const Parsed& parsed);
    QString PauseValues(const QCommandLineParser& parser);

    Mode m_mode = Mode::Window;
    QString m_error; // what is wrong with the command line; empty unless the mode is UsageError
    QString m_takeName;
    double m_takeSeconds = 5.0;
    QString m_input;
    bool m_bUntilPause = false;
    PauseSettings m_pause;
    QString m_speaker;
    QStringList m_paths;
    QByteArray m_workbook;
    bool m_namesPlatform = false;
    ManifestFormat m_format = ManifestFormat::Tsv;
    QString m_output;
    bool m_bOnlyOk = false;
    bool m_bMissing = false;
    bool m_bAbsolute = false;
};
