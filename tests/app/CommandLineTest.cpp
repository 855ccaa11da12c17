#include "tests/support/FixturePath.h"
#include "tests/support/RunWithoutDisplay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    const ProcessResult help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: sonimer")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--record")) << help.out.toStdString();

    const ProcessResult version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "sonimer 1.0.0\n");
}

// The keys of the README's table of keys, as its first column names them.
QStringList ReadmeKeys() {
    QFile readme(SONIMER_SOURCE_DIR "/README.md");
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString table = text.section("### Keys", 1).section("\n\n", 1, 1);
    QStringList keys;
    for (const QString& row : table.split('\n').mid(2)) {
        keys << row.section('|', 1, 1).trimmed();
    }
    return keys;
}

// --help, and the manual page help2man makes from it, list the modes, every key of the
// README's table of keys with its own entry, and where the takes go; a usage error prints the
// usage alone.
TEST(CommandLine, HelpAndTheManualPageListTheModesTheKeysAndTheTakeFolder) {
    const QString help = RunWithoutDisplay({"--help"}).out;
    QFile manual(SONIMER_BINARY_DIR "/sonimer.1");
    const bool hasManual = manual.open(QIODevice::ReadOnly); // help2man may be missing
    const QString page = QString::fromUtf8(manual.readAll());
    const QStringList keys = ReadmeKeys();
    ASSERT_EQ(keys.size(), 7) << keys.join('|').toStdString();
    for (const QString& key : keys) {
        EXPECT_TRUE(help.contains("\n  " + key + "  ") || help.contains("\n  " + key + '\n'))
            << "no entry for " << key.toStdString();
        EXPECT_TRUE(!hasManual || page.contains("\n.TP\n" + key + '\n'))
            << "sonimer.1 has no entry for " << key.toStdString();
    }
    const QStringList sections{"Modes", "Keys in a list", "The take folder"};
    for (const QString& section : sections) {
        EXPECT_TRUE(help.contains("\n\n" + section + ":\n")) << section.toStdString();
        EXPECT_TRUE(!hasManual || page.contains(".SS \"" + section + ":\"\n"))
            << "sonimer.1: " << section.toStdString();
    }
    for (const char* rule : {"its take folder: the workbook's path less its extension",
                             "one WAV file named after the row's second column",
                             "keeps the earlier one as previous/NAME/N.wav"}) {
        EXPECT_TRUE(help.simplified().contains(rule)) << rule;
        EXPECT_TRUE(!hasManual || page.simplified().contains(rule)) << rule;
    }
    for (const char* mode :
         {"Usage: sonimer [WORKBOOK]", "\n  sonimer [WORKBOOK]  the window",
          "\n  sonimer --record NAME [--seconds S] [--until-pause] [--pause S] [--input SOURCE] "
          "[--speaker ID]\n",
          "\n  sonimer --list-inputs\n", "\n  sonimer --check PATH...\n",
          "\n  sonimer --dump WORKBOOK\n"}) {
        EXPECT_TRUE(help.contains(mode)) << mode;
    }

    const ProcessResult usageError = RunWithoutDisplay({"--bogus"});
    EXPECT_TRUE(usageError.err.contains("\n  --record NAME "));
    EXPECT_FALSE(usageError.err.contains("Keys in a list:"));
}

// Every mode reads the one option table: each of these ends as it says before anything is
// recorded or opened, without a display; a usage error exits 2 and prints what is wrong,
// a blank line and the usage on standard error.
TEST(CommandLine, EveryModeAnswersItsArgumentsWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int status;
        const char* first; // the first line on standard error, or on standard output if none
    };
    const Case cases[] = {
        {{"-h"}, 0, "Usage: sonimer [WORKBOOK]"},
        {{"--help", "--bogus"}, 0, "Usage: sonimer [WORKBOOK]"},
        {{"--record", "x", "--version"}, 0, "sonimer 1.0.0"},
        {{"--dump"}, 2, "sonimer: --dump needs a workbook"},
        {{"--dump", "--check", "a.wav"}, 2, "sonimer: --dump needs a workbook"},
        {{"--dump", "a.xls", "b.xls"}, 2, "sonimer: unexpected argument b.xls"},
        {{"--check", "a.wav", "--dump", "b.xls"},
         2,
         "sonimer: --check and --dump do not go together"},
        {{"--record", "x", "--check", "a.wav"},
         2,
         "sonimer: --record and --check do not go together"},
        {{"--check", "a.wav", "--check"}, 2, "sonimer: --check is given twice"},
        {{"--input", "mic"}, 2, "sonimer: --input needs --record NAME"},
        {{"--list-inputs", "mic"}, 2, "sonimer: unexpected argument mic"},
        {{"--check=a.wav"}, 2, "sonimer: Unexpected value after '--check'."},
        {{"--seconds", "3"}, 2, "sonimer: --seconds needs --record NAME"},
        {{"--seconds", "3", "--check", "a.wav"}, 2, "sonimer: --seconds does not go with --check"},
        {{"--record", "--seconds", "3"}, 2, "sonimer: --record needs the name of the take"},
        {{"--record", "x", "--seconds"}, 2, "sonimer: --seconds needs the length of the take"},
        {{"--record", "x", "--seconds=0"},
         2,
         "sonimer: --seconds needs a number of seconds above 0 and at most 46800 (13 hours), "
         "not 0"},
        {{"--record", "x", "--pause", "1"}, 2, "sonimer: --pause needs --until-pause"},
        {{"--until-pause"}, 2, "sonimer: --until-pause needs --record NAME"},
        {{"--record", "x", "--until-pause", "--pause", "0.2"},
         2,
         "sonimer: --pause needs a number of seconds from 0.3 to 3, not 0.2"},
        {{"--record", "x", "--until-pause", "--pause", "nan"},
         2,
         "sonimer: --pause needs a number of seconds from 0.3 to 3, not nan"},
        {{"--bogus=1", "a.xls"}, 2, "sonimer: unknown option --bogus"},
        {{"-x"}, 2, "sonimer: unknown option -x"},
        {{"a.xls", "b.xls"}, 2, "sonimer: give at most one workbook"},
        // Qt's own options go with the window only, their value in the next argument.
        {{"--check", "a.wav", "-platform", "offscreen"},
         2,
         "sonimer: -platform does not go with --check"},
        {{"--platform=offscreen"}, 2, "sonimer: --platform takes its value as the next argument"},
        {{"-style"}, 2, "sonimer: -style needs a value"},
        // After "--" a path may start with a dash.
        {{"--check", "--", "-odd.wav"}, 1, "sonimer: -odd.wav: No such file or directory, skipped"},
        {{"--", "-odd.xls"}, 1, "sonimer: no display to open the window on"},
        {{"--dump", "--", "-odd.csv"}, 1, "sonimer: cannot open -odd.csv: the file cannot be read"},
        {{"--manifest", "--", "-odd.ods"}, 1, "sonimer: cannot open "},
        {{"--dump", "--"}, 2, "sonimer: --dump needs a workbook"},
        {{"--dump", "--", "a.xls", "--format"}, 2, "sonimer: unexpected argument --format"},
        // Standard output as --output is what no --output gives; Kaldi's folder needs a folder.
        {{"--manifest", "a.ods", "--format", "kaldi", "--output", "/dev/stdout"},
         2,
         "sonimer: --format kaldi writes a folder of files, so --output cannot be standard output"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        const std::string arguments = c.arguments.join(' ').toStdString();
        const ProcessResult result = RunWithoutDisplay(c.arguments, dir.path());
        EXPECT_EQ(result.status, c.status) << arguments;
        const QStringList lines = (result.err.isEmpty() ? result.out : result.err).split('\n');
        EXPECT_TRUE(lines[0].startsWith(c.first)) << arguments << ": " << lines[0].toStdString();
        if (c.status == 2) {
            ASSERT_GE(lines.size(), 3) << arguments;
            EXPECT_EQ(lines[1], "") << arguments;
            EXPECT_EQ(lines[2], "Usage: sonimer [WORKBOOK]") << arguments;
        }
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Each of these prints what is wrong and the usage, exits 2 and records nothing.
TEST(CommandLine, UsageErrorsPrintTheUsage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList badLengths{"1e300", "2500000", "46800.5", "abc", "-1", "0", "nan", "inf", ""};
    std::vector<QStringList> cases{{"--record"},
                                   {"--record", "--seconds", "3"},
                                   {"--seconds", "3"},
                                   {"--record", "x", "--seconds"},
                                   {"--record", "x", "--record", "y"},
                                   {"--record", "x", "--seconds", "1", "--seconds", "2"},
                                   {"--record", "x", "--bogus"},
                                   {"--record", "x", "extra"}};
    for (const QString& length : badLengths) {
        cases.push_back({"--record", "x", "--seconds", length});
    }
    for (const QStringList& arguments : cases) {
        const ProcessResult result = RunWithoutDisplay(arguments, dir.path());
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("sonimer: ")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("\nUsage: sonimer")) << arguments.join(' ').toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// -platform is left for QApplication, which then looks for that platform, with no display
// variable set: it is neither taken for the workbook nor refused as unknown.
TEST(CommandLine, QtsPlatformOptionReachesTheApplication) {
    const ProcessResult result = RunWithoutDisplay({"-platform", "no-such-platform"});
    EXPECT_NE(result.status, 2);
    EXPECT_TRUE(result.err.contains("\"no-such-platform\"")) << result.err.toStdString();
}

// A file name is opened as its bytes were given, even when they are not UTF-8.
TEST(CommandLine, DumpOpensAFileNameThatIsNotUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path latin1 =
        std::filesystem::path(dir.path().toStdString()) / "caf\xe9.xls";
    std::filesystem::copy_file(FixturePath("built-chart-sheet.xls"), latin1);
    const ProcessResult result = RunWithoutDisplay(
        {"-c", "exec \"$0\" --dump \"$(printf 'caf\\351.xls')\"", SONIMER_EXECUTABLE}, dir.path(),
        "/bin/sh");
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith("# 0\tFirst\t0\t0\n")) << result.out.toStdString();
    // QTemporaryDir cannot remove what it cannot name.
    std::filesystem::remove(latin1);
}

} // namespace
