#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FixturePath.h"
#include "tests/support/FolderTree.h"
#include "tests/support/RunWithoutDisplay.h"
#include "tests/support/SyntheticTakes.h"
#include "tests/support/VerdictCacheFile.h"
#include "tests/support/WrittenTake.h"
#include "tests/support/ZipImage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const synthetic::Samples& GoodTake() {
    static const synthetic::Samples take = synthetic::Framed(synthetic::Sine(1, -6));
    return take;
}

const synthetic::Samples& ClippedTake() {
    static const synthetic::Samples take = synthetic::Framed(synthetic::Sine(1, 6));
    return take;
}

// One prompt row of the test workbook: its prompt as the cell holds it, the cell's ODF text
// and its take name.
struct Row {
    QString prompt;
    std::string odf;
    std::string name;
};

std::string OdsCell(const std::string& odf) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + odf +
           "</text:p></table:table-cell>";
}

std::string OdsTable(const std::string& title, const std::vector<Row>& rows) {
    std::string table = "<table:table table:name=\"" + title + "\">";
    for (const Row& row : rows) {
        table += "<table:table-row>" + OdsCell(row.odf) +
                 (row.name.empty() ? std::string() : OdsCell(row.name)) + "</table:table-row>";
    }
    return table + "</table:table>";
}

std::string Ods(const std::string& tables) {
    return ZipImage(
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:"
          "1.0\" xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
          "<office:spreadsheet>" +
              tables + "</office:spreadsheet></office:body></office:document-content>"}});
}

// Two sheets without a header row. Takes: utt03 clipped, utt05 missing, utt01 named by a row
// of each sheet with the same prompt (listed once), dup named by two rows with different
// prompts (left out), and a row with no take name.
const std::vector<Row> kDay1{
    {"Hello, world.", "Hello, world.", "utt01"},
    {"He said \"hi\"\tthen \\ left", "He said \"hi\"<text:tab/>then \\ left", "utt02"},
    {"a | b", "a | b", "utt03"},
    {"two\nlines", "two<text:line-break/>lines", "utt04"},
    {"no take yet", "no take yet", "utt05"},
    {"没有名字", "没有名字", ""},
};
const std::vector<Row> kDay2{
    {"下雨了。", "下雨了。", "utt06"},
    {"Hello, world.", "Hello, world.", "utt01"},
    {"first", "first", "dup"},
    {"second", "second", "dup"},
};

class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        WriteFile(Workbook(), QByteArray::fromStdString(
                                  Ods(OdsTable("day1", kDay1) + OdsTable("day2", kDay2))));
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("prompts"));
        for (const char* name : {"utt01", "utt02", "utt04", "utt06", "dup"}) {
            WriteTakeFile(Take(name), GoodTake());
        }
        WriteTakeFile(Take("utt03"), ClippedTake());
    }
    QString Workbook() const { return m_dir.filePath("prompts.ods"); }
    QString Take(const QString& name) const { return m_dir.filePath("prompts/" + name + ".wav"); }

    // Runs `sonimer --manifest` on the workbook with arguments; the exit status.
    int Manifest(const QStringList& arguments) {
        const ProcessResult result =
            RunWithoutDisplay(QStringList{"--manifest", Workbook()} + arguments, m_dir.path(),
                              SONIMER_EXECUTABLE, 60000);
        EXPECT_TRUE(result.finished);
        m_out = result.out;
        m_errors = result.err;
        return result.status;
    }

    QTemporaryDir m_dir;
    QString m_out;
    QString m_errors;
};

QString Fixture(const std::string& name) {
    return QString::fromUtf8(
        ReadFileBytes(QString::fromStdString(FixturePath("manifest/" + name))));
}

// The prompts of the workbook by take name, for reading them back.
QString PromptOf(const QString& id) {
    for (const auto* rows : {&kDay1, &kDay2}) {
        for (const Row& row : *rows) {
            if (QString::fromStdString(row.name) == id) {
                return row.prompt;
            }
        }
    }
    return {};
}

QStringList Lines(const QString& text) {
    QStringList lines = text.split('\n');
    EXPECT_EQ(lines.takeLast(), "") << "the text ends in a line end";
    return lines;
}

// A TSV cell as written, read back.
QString Unescaped(const QString& cell) {
    QString text;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            text += cell[i];
            continue;
        }
        const QChar letter = cell[++i];
        text += letter == 't'   ? QChar('\t')
                : letter == 'n' ? QChar('\n')
                : letter == 'r' ? QChar('\r')
                                : letter;
    }
    return text;
}

// Each format's lines read back as a toolkit's reader splits them: (id, prompt).
std::vector<std::pair<QString, QString>> ReadBack(const QString& format, const QString& text) {
    std::vector<std::pair<QString, QString>> read;
    const QStringList lines = Lines(text);
    for (qsizetype i = format == "tsv" ? 1 : 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (format == "tsv") {
            const QStringList cells = line.split('\t');
            EXPECT_EQ(cells.size(), 7) << line.toStdString();
            read.emplace_back(cells[0].chopped(4), Unescaped(cells[1]));
        } else if (format == "ljspeech") {
            const QStringList cells = line.split('|');
            EXPECT_EQ(cells.size(), 3) << line.toStdString();
            EXPECT_EQ(cells[1], cells[2]);
            read.emplace_back(cells[0].section('-', 1), cells[1]);
        } else if (format == "jsonl") {
            QJsonParseError error;
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            read.emplace_back(object["file_name"].toString().section('-', 1).chopped(4),
                              object["text"].toString());
        } else {
            read.emplace_back(line.section(' ', 0, 0).section('-', 1), line.section(' ', 1));
        }
    }
    return read;
}

// Every format: the lines of a hand-written fixture, in sheet and row order (kaldi's by id),
// and the prompts read back as they are in the workbook. LJSpeech cannot hold a "|" or a line
// break and Kaldi's text no line break, so those takes are left out and named; every run
// reports once the row without a take name, the duplicate names and the missing take, and
// exits 1 for the missing take and the clipped one.
TEST_F(ManifestTest, EachFormatMatchesItsFixtureAndKeepsThePrompts) {
    struct Case {
        const char* format;
        std::vector<const char*> fixtures;
        std::vector<const char*> leftOut;
    };
    const Case cases[] = {
        {"tsv", {"two-sheets.tsv"}, {}},
        {"ljspeech", {"two-sheets-metadata.csv"}, {"utt03.wav", "utt04.wav"}},
        {"jsonl", {"two-sheets.jsonl"}, {}},
        {"kaldi", {"two-sheets.wav.scp", "two-sheets.text"}, {"utt04.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString output = m_dir.filePath(QStringLiteral("out-%1").arg(c.format));
        EXPECT_EQ(Manifest({"--format", c.format, "--output", output}), 1);
        EXPECT_EQ(m_out, "");
        // tsv as one file, the others as the dataset folder; absolute paths in the take folder
        // read as TAKES/.
        const QStringList files =
            QString(c.format) == "tsv"        ? QStringList{output}
            : QString(c.format) == "ljspeech" ? QStringList{output + "/metadata.csv"}
            : QString(c.format) == "jsonl"    ? QStringList{output + "/metadata.jsonl"}
                                              : QStringList{output + "/wav.scp", output + "/text"};
        const QString takeFolder = QFileInfo(m_dir.filePath("prompts")).canonicalFilePath();
        for (std::size_t i = 0; i < c.fixtures.size(); ++i) {
            const QString written =
                QString::fromUtf8(ReadFileBytes(files[qsizetype(i)])).replace(takeFolder, "TAKES");
            EXPECT_EQ(written, Fixture(c.fixtures[i])) << c.fixtures[i];
        }
        const QString text = QString::fromUtf8(ReadFileBytes(files.last()));
        for (const auto& [id, prompt] : ReadBack(c.format, text)) {
            EXPECT_EQ(prompt, PromptOf(id)) << id.toStdString();
        }
        for (const char* file : c.leftOut) {
            EXPECT_TRUE(m_errors.contains(QStringLiteral(", %1: ").arg(file))) << file;
        }
        EXPECT_EQ(m_errors.count("Rows with a prompt but no take name"), 1);
        EXPECT_TRUE(m_errors.contains("day1 row 6"));
        EXPECT_EQ(m_errors.count("Take names used by more than one row"), 1);
        EXPECT_TRUE(m_errors.contains("\"utt01\": day1 row 1; day2 row 2"));
        EXPECT_TRUE(m_errors.contains("different prompts and one file cannot hold them all: "
                                      "\"dup\""));
        EXPECT_TRUE(m_errors.contains("1 row has no take yet"));
    }
}

// Standard output by default; --only-ok drops the clipped take but keeps the exit status, as
// the take has a fault all the same; --absolute names the files in full.
TEST_F(ManifestTest, OnlyOkAndAbsolutePathsOnStandardOutput) {
    EXPECT_EQ(Manifest({}), 1);
    EXPECT_EQ(m_out, Fixture("two-sheets.tsv"));
    EXPECT_EQ(Manifest({"--only-ok", "--absolute"}), 1);
    const QStringList lines = Lines(m_out);
    ASSERT_EQ(lines.size(), 5) << m_out.toStdString();
    EXPECT_TRUE(lines[3].startsWith(Take("utt04") + '\t')) << lines[3].toStdString();
    EXPECT_FALSE(m_out.contains("utt03"));
    EXPECT_TRUE(m_errors.contains("1 take with a fault left out"));
}

// An --output that names standard output writes the list there, as no --output does, and
// leaves no file: "-", its names in /dev and /proc, a link to one of them, and the path of
// the file that standard output is already (appended to with >>, so the list went through
// standard output and not into a new file renamed over it).
TEST_F(ManifestTest, AnOutputThatIsStandardOutputWritesThere) {
    ASSERT_EQ(Manifest({}), 1);
    const QString expected = m_out;
    const QString errors = m_errors;
    ASSERT_TRUE(QFile::link("/proc/self/fd/1", m_dir.filePath("link")));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const QString& output : {QString("-"), QString("/dev/stdout"), QString("/dev/fd/1"),
                                  QString("/proc/self/fd/1"), m_dir.filePath("link")}) {
        EXPECT_EQ(Manifest({"--output", output}), 1) << output.toStdString();
        EXPECT_EQ(m_out, expected) << output.toStdString();
        EXPECT_EQ(m_errors, errors) << output.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);

    const QString file = m_dir.filePath("list.tsv");
    WriteFile(file, "an earlier line\n");
    const ProcessResult result =
        RunWithoutDisplay({"-c", "exec \"$0\" --manifest \"$1\" --output \"$2\" >>\"$2\"",
                           SONIMER_EXECUTABLE, Workbook(), file},
                          m_dir.path(), "/bin/sh");
    EXPECT_EQ(result.status, 1) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(file)), "an earlier line\n" + expected);
    QStringList after = before;
    after << "list.tsv";
    after.sort();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden), after);
}

// --missing lists the rows without a take; once every row has a good take and no name is in
// doubt, both lists exit 0.
TEST_F(ManifestTest, MissingRowsAndACompleteWorkbookExitZero) {
    EXPECT_EQ(Manifest({"--missing"}), 1);
    EXPECT_EQ(m_out,
              "file\tprompt\tsheet\trow\tspeaker\nutt05.wav\tno take yet\tday1\t5\tprompts\n");
    EXPECT_EQ(Manifest({"--missing", "--format", "jsonl"}), 1);
    EXPECT_EQ(m_out, "{\"audio_filepath\": \"utt05.wav\", \"text\": \"no take yet\", \"speaker\": "
                     "\"prompts\", \"sheet\": \"day1\", \"row\": 5}\n");

    WriteFile(Workbook(), QByteArray::fromStdString(Ods(OdsTable("day1", kDay1))));
    WriteTakeFile(Take("utt03"), GoodTake());
    WriteTakeFile(Take("utt05"), GoodTake());
    EXPECT_EQ(Manifest({"--missing"}), 0);
    EXPECT_EQ(m_out, "file\tprompt\tsheet\trow\tspeaker\n");
    EXPECT_EQ(Manifest({"--format", "jsonl"}), 0) << m_errors.toStdString();
    EXPECT_EQ(Lines(m_out).size(), 5);
}

// Usage errors exit 2 and write nothing; a list that cannot be written or would replace the
// workbook or a take, or a workbook that cannot be opened, exits 1 and leaves no file behind.
TEST_F(ManifestTest, UsageErrorsAndUnwritableOutput) {
    const QStringList usageErrors[] = {
        {"--format", "csv"},
        {"--format", "kaldi"},
        {"--missing", "--format", "kaldi", "--output", "x"},
        {"--missing", "--only-ok"},
        {"--seconds", "3"},
    };
    for (const QStringList& arguments : usageErrors) {
        EXPECT_EQ(Manifest(arguments), 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(m_out, "");
    }
    WriteFile(m_dir.filePath("plain"), "not a folder");
    for (const char* format : {"tsv", "kaldi"}) {
        EXPECT_EQ(Manifest({"--format", format, "--output", m_dir.filePath("plain/list")}), 1);
        const QString verb = QString(format) == "tsv" ? "cannot write " : "cannot make ";
        EXPECT_TRUE(m_errors.contains(verb + m_dir.filePath("plain/list")))
            << m_errors.toStdString();
    }
    // Neither the workbook nor a take is ever written over.
    const QByteArray take = ReadFileBytes(Take("utt01"));
    const QByteArray workbook = ReadFileBytes(Workbook());
    for (const QString& output : {Take("utt01"), Workbook(), m_dir.filePath("./prompts.ods")}) {
        EXPECT_EQ(Manifest({"--output", output}), 1);
        EXPECT_TRUE(m_errors.contains("the list is not written over it")) << m_errors.toStdString();
    }
    EXPECT_EQ(ReadFileBytes(Take("utt01")), take);
    EXPECT_EQ(ReadFileBytes(Workbook()), workbook);
    EXPECT_EQ(RunWithoutDisplay({"--manifest", m_dir.filePath("none.ods")}).status, 1);
    // A workbook never recorded gets no take folder from being listed.
    WriteFile(m_dir.filePath("new.csv"), "a,b\n");
    EXPECT_EQ(RunWithoutDisplay({"--manifest", m_dir.filePath("new.csv")}).status, 1);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("new")));
    EXPECT_EQ(QDir(m_dir.path()).entryList({"*.tsv", "list*"}), QStringList());
}

// A Kaldi utterance id cannot hold white space: such a take is named and left out, and the
// pair goes into a folder as wav.scp and text.
TEST_F(ManifestTest, KaldiLeavesOutWhiteSpaceAndWritesIntoAFolder) {
    WriteFile(Workbook(), QByteArray::fromStdString(
                              Ods(OdsTable("day1", {{"a", "a", "utt 01"}, {"b", "b", "utt02"}}))));
    WriteTakeFile(Take("utt 01"), GoodTake());
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("data"));
    EXPECT_EQ(Manifest({"--format", "kaldi", "--output", m_dir.filePath("data")}), 1);
    EXPECT_EQ(ReadFileBytes(m_dir.filePath("data/wav.scp")),
              "prompts-utt02 " + QFileInfo(Take("utt02")).canonicalFilePath().toUtf8() + '\n');
    EXPECT_EQ(ReadFileBytes(m_dir.filePath("data/text")), "prompts-utt02 b\n");
    EXPECT_TRUE(m_errors.contains("day1 row 1, utt 01.wav: the take name holds white space"))
        << m_errors.toStdString();
}

// The second list of 1000 takes reads none of them: the cache, forged to give every take
// another length, is taken at its word. A take replaced on disk is judged again, and a cache
// that was tampered with is not trusted but written anew.
TEST_F(ManifestTest, VerdictsAreReadOnceAndJudgedAgainWhenTheTakeChanges) {
    QByteArray csv;
    const synthetic::Samples take = synthetic::Framed(synthetic::Sine(0.02, -6));
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("t%1").arg(i, 4, 10, QChar('0'));
        csv += "prompt " + name.toUtf8() + ',' + name.toUtf8() + '\n';
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("list"));
    for (int i = 0; i < 1000; ++i) {
        WriteTakeFile(m_dir.filePath(QStringLiteral("list/t%1.wav").arg(i, 4, 10, QChar('0'))),
                      take);
    }
    WriteFile(m_dir.filePath("list.csv"), csv);
    const auto list = [&](int status) {
        const ProcessResult result = RunWithoutDisplay({"--manifest", m_dir.filePath("list.csv")},
                                                       m_dir.path(), SONIMER_EXECUTABLE, 120000);
        EXPECT_EQ(result.status, status);
        return result.out;
    };
    const QString cold = list(0);
    ASSERT_EQ(Lines(cold).size(), 1001);
    EXPECT_TRUE(cold.contains("t0999.wav\tprompt t0999\t0.62\tlist\t1000\tok\t"));
    const QString folder = m_dir.filePath("list");
    ForgeVerdictCache(folder,
                      [](QList<QByteArray>& fields) { fields[kCacheSecondsField] = "9.5"; });
    QString forged = cold;
    EXPECT_EQ(list(0), forged.replace("\t0.62\t", "\t9.50\t"));

    WriteTakeFile(m_dir.filePath("list/t0001.wav"), ClippedTake());
    EXPECT_TRUE(list(1).contains("t0001.wav\tprompt t0001\t1.60\tlist\t2\tclipped 882×\t"));

    // One changed figure, the checksum left as it was: the whole file is ignored, so the
    // takes are read again and their true length is back.
    const QString cache = VerdictCacheOf(folder);
    QByteArray bytes = ReadFileBytes(cache);
    ASSERT_TRUE(bytes.contains("\t882\t"));
    bytes.replace("\t882\t", "\t881\t");
    WriteFile(cache, bytes);
    const QString tampered = list(1);
    EXPECT_TRUE(tampered.contains("t0000.wav\tprompt t0000\t0.62\t"));
    EXPECT_TRUE(tampered.contains("clipped 882×"));
    EXPECT_TRUE(ReadFileBytes(cache).startsWith("sonimer take verdicts 3\n"));
    EXPECT_FALSE(ReadFileBytes(cache).contains("\t881\t"));
}

// A workbook whose first row the window was told is its header leaves that row out here too:
// the setting is read from where the window keeps it.
TEST_F(ManifestTest, TheHeaderRowTheWindowWasToldOfIsLeftOut) {
    WriteFile(Workbook(),
              QByteArray::fromStdString(Ods(OdsTable(
                  "day1", {{"text", "text", "id"}, {"Hello, world.", "Hello, world.", "utt01"}}))));
    const QString config = m_dir.filePath("config");
    const QByteArray hash =
        QCryptographicHash::hash(Workbook().toUtf8(), QCryptographicHash::Sha1).toHex();
    QSettings(config + "/Local AppWizard-Generated Applications/Sonimer Sample.conf",
              QSettings::IniFormat)
        .setValue("workbooks/" + hash + "/headerRow", true);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config);
    process.setProcessEnvironment(environment);
    process.start(SONIMER_EXECUTABLE, {"--manifest", Workbook()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              "file\tprompt\tseconds\tsheet\trow\tverdict\tspeaker\n"
              "utt01.wav\tHello, world.\t1.60\tday1\t2\tok\tprompts\n");
}

// What stands under the output's name before a run of the table below, planted in the test
// folder, and what the run must give.
struct PlantedOutput {
    const char* name;
    std::function<void(const QDir&)> plant;
    QStringList arguments;      // run in the test folder
    const char* standardOutput; // the file standard output goes to, or null
    int status;
    const char* error;  // what standard error says, or null
    const char* listed; // the output that holds the list afterwards, or null when none may change
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

void PrintTo(const PlantedOutput& planted, std::ostream* out) {
    *out << planted.name;
}

void Link(const QDir& dir, const char* target, const char* name) {
    ASSERT_EQ(::symlink(target, QFile::encodeName(dir.filePath(name)).constData()), 0);
}

void HardLink(const QDir& dir, const char* target, const char* name) {
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath(target)).constData(),
                     QFile::encodeName(dir.filePath(name)).constData()),
              0);
}

// A workbook whose twelve takes are all good, so that a list written whole exits 0; its
// prompts are long, so that the list is 12 KB, past an 8 KiB file-size limit and stdio's
// 4 KiB buffer.
class PlantedOutputTest : public ManifestTest, public ::testing::WithParamInterface<PlantedOutput> {
protected:
    void SetUp() override {
        ManifestTest::SetUp();
        std::vector<Row> rows;
        for (int i = 0; i < 12; ++i) {
            const std::string prompt = "prompt " + std::to_string(i) + ' ' + std::string(1000, 'x');
            rows.push_back({QString::fromStdString(prompt), prompt, "t" + std::to_string(i)});
            WriteTakeFile(Take(QStringLiteral("t%1").arg(i)), GoodTake());
        }
        WriteFile(Workbook(), QByteArray::fromStdString(Ods(OdsTable("day1", rows))));
        WriteFile(m_dir.filePath("small.csv"), "a,b\n");
        // The verdicts are judged and kept once, so that a run changes nothing but its output.
        ASSERT_EQ(Manifest({}), 0) << m_errors.toStdString();
        m_list = m_out;
    }

    QString m_list;
};

// Whatever was planted under the output's name, nothing but the output changes: a link to a
// take, a hard link to one or to a file of the take folder, a link to the workbook, a FIFO and
// a device are refused (and never opened, so no run hangs); a link to nothing or to another
// file is replaced by the list, the file it named left as it was. A full disk (the file-size
// limit) leaves the earlier list whole under its name and no file of the attempt behind; a
// full standard output fails every mode that prints, however short its output.
TEST_P(PlantedOutputTest, OnlyTheOutputChangesAndEveryFailureExitsOne) {
    const PlantedOutput& planted = GetParam();
    const QDir dir(m_dir.path());
    ASSERT_NO_FATAL_FAILURE(planted.plant(dir));
    // A hard link changes its take's ctime, which the verdict cache keys on: the verdicts are
    // settled again, so that the run itself changes nothing but its output.
    ASSERT_EQ(Manifest({}), 0) << m_errors.toStdString();
    const FolderTree before = ReadFolderTree(m_dir.path());
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    if (planted.standardOutput) {
        process.setStandardOutputFile(QString::fromLatin1(planted.standardOutput));
    }
    {
        const FileSizeLimit limit(planted.fileSizeLimit);
        process.start(SONIMER_EXECUTABLE, planted.arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the run did not end";
    }
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), planted.status) << errors.toStdString();
    if (planted.error) {
        EXPECT_TRUE(errors.contains(QString::fromUtf8(planted.error))) << errors.toStdString();
    }
    FolderTree after = ReadFolderTree(m_dir.path());
    if (planted.listed) {
        const QString listed = QString::fromLatin1(planted.listed);
        EXPECT_FALSE(QFileInfo(dir.filePath(listed)).isSymLink());
        EXPECT_EQ(QString::fromUtf8(after[listed]), m_list);
        after[listed] = before.count(listed) ? before.at(listed) : QByteArray();
        if (!before.count(listed)) {
            after.erase(listed);
        }
    }
    EXPECT_EQ(after, before);
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
}

const QStringList kList{"--manifest", "prompts.ods", "--output", "list.tsv"};
const QStringList kKaldi{"--manifest", "prompts.ods", "--format", "kaldi", "--output", "list"};

void Nothing(const QDir&) {}
void EarlierList(const QDir& dir) {
    WriteFile(dir.filePath("list.tsv"), "an earlier list\n");
}

const PlantedOutput kPlantedOutputs[] = {
    {"NewName", Nothing, kList, nullptr, 0, nullptr, "list.tsv"},
    {"EarlierList", EarlierList, kList, nullptr, 0, nullptr, "list.tsv"},
    {"LinkToATake", [](const QDir& d) { Link(d, "prompts/t0.wav", "list.tsv"); }, kList, nullptr, 1,
     "list.tsv is a WAV file; the list is not written over it", nullptr},
    {"HardLinkToATake", [](const QDir& d) { HardLink(d, "prompts/t0.wav", "list.tsv"); }, kList,
     nullptr, 1, "list.tsv is a WAV file", nullptr},
    {"HardLinkToTheVerdictCache",
     [](const QDir& d) { HardLink(d, "prompts/.recording/verdicts", "list.tsv"); }, kList, nullptr,
     1, "list.tsv is a link to a file in the take folder", nullptr},
    {"IntoTheTakeFolder",
     Nothing,
     {"--manifest", "prompts.ods", "--output", "prompts/.recording/x"},
     nullptr,
     1,
     "is inside the take folder",
     nullptr},
    {"LinkToTheWorkbook", [](const QDir& d) { Link(d, "prompts.ods", "list.tsv"); }, kList, nullptr,
     1, "list.tsv is the workbook", nullptr},
    {"Fifo",
     [](const QDir& d) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath("list.tsv")).constData(), 0666), 0);
     },
     kList, nullptr, 1, "list.tsv is not a regular file", nullptr},
    {"DeviceNode",
     Nothing,
     {"--manifest", "prompts.ods", "--output", "/dev/null"},
     nullptr,
     1,
     "/dev/null is not a regular file",
     nullptr},
    {"LinkToNothing", [](const QDir& d) { Link(d, "gone.tsv", "list.tsv"); }, kList, nullptr, 0,
     nullptr, "list.tsv"},
    {"LinkToAnotherFile",
     [](const QDir& d) {
         WriteFile(d.filePath("other.tsv"), "another file\n");
         Link(d, "other.tsv", "list.tsv");
     },
     kList, nullptr, 0, nullptr, "list.tsv"},
    {"FileSizeLimit", EarlierList, kList, nullptr, 1, "cannot write list.tsv: File too large",
     nullptr, 8192},
    {"KaldiPairUnderTheFileSizeLimit",
     [](const QDir& d) {
         ASSERT_TRUE(d.mkdir("list"));
         for (const char* file : {"wav.scp", "text", "utt2spk", "spk2utt", "utt2dur"}) {
             WriteFile(d.filePath(QStringLiteral("list/%1").arg(file)), "earlier\n");
         }
     },
     kKaldi, nullptr, 1, "cannot write list/text: File too large", nullptr, 8192},
    {"ShortListToAFullDevice",
     Nothing,
     {"--manifest", "prompts.ods", "--missing"},
     "/dev/full",
     1,
     "cannot write to standard output: No space left on device",
     nullptr},
    {"LongListToAFullDevice",
     Nothing,
     {"--manifest", "prompts.ods"},
     "/dev/full",
     1,
     "cannot write to standard output: No space left on device",
     nullptr},
    {"ShortDumpToAFullDevice",
     Nothing,
     {"--dump", "small.csv"},
     "/dev/full",
     1,
     "cannot write to standard output: No space left on device",
     nullptr},
    {"LongDumpToAFullDevice",
     Nothing,
     {"--dump", "prompts.ods"},
     "/dev/full",
     1,
     "cannot write to standard output: No space left on device",
     nullptr},
    {"ShortCheckToAFullDevice",
     Nothing,
     {"--check", "prompts/t0.wav"},
     "/dev/full",
     1,
     "cannot write to standard output: No space left on device",
     nullptr},
    {"LongCheckToAFullDevice", Nothing, QStringList{"--check"} + QStringList(100, "prompts"),
     "/dev/full", 1, "cannot write to standard output: No space left on device", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Outputs, PlantedOutputTest, ::testing::ValuesIn(kPlantedOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
