#include "tests/support/FileBytes.h"
#include "tests/support/FolderTree.h"
#include "tests/support/RunWithoutDisplay.h"
#include "tests/support/SyntheticTakes.h"
#include "tests/support/WrittenTake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// The workbook: a prompt and a take name a row. Both speakers, ann and bob, have a folder of
// their own in the take folder, which holds no take itself.
const char kWorkbook[] = "Hello there.,utt01\n"
                         "\"He said \"\"hi\"\", then left\",utt02\n"
                         "\"two\nlines\",utt03\n"
                         ",utt04\n"
                         "a | b,utt05\n"
                         "plain,a|b\n"
                         "plain two,~tilde\n"
                         "spaced,with space\n"
                         "下雨了。,utt06\n"
                         "not yet,utt07\n";
const char* const kAnnTakes[] = {"utt01", "utt02",  "utt03",      "utt04", "utt05",
                                 "a|b",   "~tilde", "with space", "utt06"};
const char* const kBobTakes[] = {"utt01", "utt06"};

// One utterance as a toolkit's reader gets it.
struct Utterance {
    QString speaker; // empty where the format names none
    QString text;
    bool operator==(const Utterance&) const = default;
};
using Utterances = std::map<QString, Utterance>; // by utterance id

void PrintTo(const Utterance& utterance, std::ostream* out) {
    *out << utterance.speaker.toStdString() << ": " << utterance.text.toStdString();
}

QStringList LinesOf(const QString& file) {
    const QByteArray bytes = ReadFileBytes(file);
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith('\n')) << file.toStdString();
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    lines.removeLast();
    return lines;
}

// The path a dataset file names, relative to the folder: inside it, and an existing file once
// links are followed, a link to a take in the take folder.
void ExpectAudioUnder(const QString& folder, const QString& relative, const QString& takes) {
    EXPECT_FALSE(QDir::isAbsolutePath(relative)) << relative.toStdString();
    EXPECT_FALSE(relative.split(u'/').contains("..")) << relative.toStdString();
    const QFileInfo audio(folder + u'/' + relative);
    EXPECT_TRUE(audio.isFile()) << relative.toStdString();
    EXPECT_TRUE(audio.canonicalFilePath().startsWith(takes + u'/')) << relative.toStdString();
}

void ExpectAbsoluteAudio(const QString& path, const QString& takes) {
    EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(path.startsWith(takes + u'/')) << path.toStdString();
}

// The first fields of a Kaldi table, which its tools need sorted in byte order and unique.
QStringList KaldiKeys(const QStringList& lines) {
    QStringList keys;
    for (const QString& line : lines) {
        keys << line.section(u' ', 0, 0);
    }
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(keys, sorted) << "not sorted in byte order, or an id twice";
    return keys;
}

// Kaldi's data folder check and its readers: five tables of the same ids, each sorted;
// utt2spk sorted by speaker too and the same as spk2utt spelt out; ids that begin with their
// speaker; absolute wav.scp paths that no reader takes for a command; a text of words.
Utterances ReadKaldi(const QString& folder, const QString& takes) {
    const QStringList wavScp = LinesOf(folder + "/wav.scp");
    const QStringList text = LinesOf(folder + "/text");
    const QStringList utt2spk = LinesOf(folder + "/utt2spk");
    const QStringList utt2dur = LinesOf(folder + "/utt2dur");
    const QStringList ids = KaldiKeys(utt2spk);
    for (const QStringList* table : {&wavScp, &text, &utt2dur}) {
        EXPECT_EQ(KaldiKeys(*table), ids);
    }
    QStringList bySpeaker = utt2spk;
    std::sort(bySpeaker.begin(), bySpeaker.end(), [](const QString& a, const QString& b) {
        const auto key = [](const QString& line) {
            return std::pair(line.section(u' ', 1).toUtf8(), line.section(u' ', 0, 0).toUtf8());
        };
        return key(a) < key(b);
    });
    EXPECT_EQ(bySpeaker, utt2spk) << "utt2spk is not sorted by speaker";
    QStringList spelt;
    for (const QString& line : LinesOf(folder + "/spk2utt")) {
        const QStringList fields = line.split(u' ');
        for (qsizetype i = 1; i < fields.size(); ++i) {
            spelt << fields[i] + u' ' + fields[0];
        }
    }
    EXPECT_EQ(spelt, utt2spk) << "spk2utt does not agree with utt2spk";
    Utterances read;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QStringList fields = utt2spk[i].split(u' ');
        EXPECT_EQ(fields.size(), 2) << utt2spk[i].toStdString();
        EXPECT_TRUE(ids[i].startsWith(fields.value(1) + u'-')) << ids[i].toStdString();
        EXPECT_FALSE(ids[i].startsWith(u'~')) << ids[i].toStdString();
        const QString path = wavScp[i].section(u' ', 1);
        EXPECT_FALSE(path.contains(u' ') || path.endsWith(u'|')) << path.toStdString();
        ExpectAbsoluteAudio(path, takes);
        EXPECT_GT(utt2dur[i].section(u' ', 1).toDouble(), 0) << utt2dur[i].toStdString();
        const QString words = text[i].section(u' ', 1);
        EXPECT_FALSE(words.trimmed().isEmpty()) << text[i].toStdString();
        read[ids[i]] = {fields.value(1), words};
    }
    return read;
}

// LJSpeech readers: "id|text|text" a line, the audio at ROOT/wavs/ID.wav.
Utterances ReadLjSpeech(const QString& folder, const QString& takes) {
    Utterances read;
    for (const QString& line : LinesOf(folder + "/metadata.csv")) {
        const QStringList cells = line.split(u'|');
        EXPECT_EQ(cells.size(), 3) << line.toStdString();
        EXPECT_EQ(cells.value(1), cells.value(2));
        ExpectAudioUnder(folder, "wavs/" + cells[0] + ".wav", takes);
        read[cells[0]] = {{}, cells.value(1)};
    }
    return read;
}

// Hugging Face's audio folder (file_name relative to the folder of metadata.jsonl) and NeMo's
// manifests (audio_filepath as it stands, duration, text).
Utterances ReadJsonLines(const QString& folder, const QString& takes) {
    Utterances read;
    for (const QString& line : LinesOf(folder + "/metadata.jsonl")) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QString fileName = object["file_name"].toString();
        ExpectAudioUnder(folder, fileName, takes);
        ExpectAbsoluteAudio(object["audio_filepath"].toString(), takes);
        EXPECT_GT(object["duration"].toDouble(), 0) << line.toStdString();
        read[QFileInfo(fileName).completeBaseName()] = {object["speaker"].toString(),
                                                        object["text"].toString()};
    }
    return read;
}

// A TSV reader that splits at TABs and takes the header's column names.
Utterances ReadTsv(const QString& folder, const QString& takes) {
    QStringList lines = LinesOf(folder + "/metadata.tsv");
    const QStringList header = lines.takeFirst().split(u'\t');
    EXPECT_EQ(header, QString("file\tprompt\tseconds\tsheet\trow\tverdict\tspeaker").split(u'\t'));
    Utterances read;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u'\t');
        EXPECT_EQ(cells.size(), header.size()) << line.toStdString();
        ExpectAudioUnder(folder, cells[0], takes);
        QString text = cells.value(1);
        text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\");
        read[QFileInfo(cells[0]).completeBaseName()] = {cells.value(6), text};
    }
    return read;
}

const synthetic::Samples& Good() {
    static const synthetic::Samples take = synthetic::Framed(synthetic::Sine(0.5, -6));
    return take;
}

// The workbook book.csv in root and its takes in book/ann/ and book/bob/.
void WriteCorpus(const QDir& root) {
    WriteFile(root.filePath("book.csv"), kWorkbook);
    for (const char* speaker : {"ann", "bob"}) {
        ASSERT_TRUE(root.mkpath(QStringLiteral("book/") + speaker));
    }
    for (const char* name : kAnnTakes) {
        WriteTakeFile(root.filePath(QStringLiteral("book/ann/%1.wav").arg(name)), Good());
    }
    for (const char* name : kBobTakes) {
        WriteTakeFile(root.filePath(QStringLiteral("book/bob/%1.wav").arg(name)), Good());
    }
}

class DatasetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_NO_FATAL_FAILURE(WriteCorpus(QDir(m_dir.path())));
        m_takes = QFileInfo(m_dir.filePath("book")).canonicalFilePath();
    }
    QString Take(const QString& speaker, const QString& name) const {
        return m_dir.filePath("book/" + speaker + '/' + name + ".wav");
    }
    // Runs `sonimer --manifest book.csv` with arguments; the exit status.
    int Manifest(const QStringList& arguments) {
        const ProcessResult result =
            RunWithoutDisplay(QStringList{"--manifest", "book.csv"} + arguments, m_dir.path());
        EXPECT_TRUE(result.finished);
        m_errors = result.err;
        return result.status;
    }

    QTemporaryDir m_dir;
    QString m_takes; // the take folder, canonical
    QString m_errors;
};

// The prompts of the workbook by take name, as the toolkit must read them.
QString PromptOf(const QString& name) {
    const std::map<QString, QString> prompts{
        {"utt01", "Hello there."}, {"utt02", "He said \"hi\", then left"},
        {"utt03", "two\nlines"},   {"utt04", ""},
        {"utt05", "a | b"},        {"a|b", "plain"},
        {"~tilde", "plain two"},   {"with space", "spaced"},
        {"utt06", "下雨了。"},
    };
    return prompts.at(name);
}

// Each format's folder read back by a reader of its toolkit's rules holds every take of both
// speakers but those the format cannot hold, each with its prompt and speaker; those left out
// are named on standard error with their speaker's folder, and so is the row without a take;
// the last line gives the figures.
TEST_F(DatasetFolderTest, EachToolkitReadsEveryTakeItCanHold) {
    struct Case {
        const char* format;
        std::function<Utterances(const QString&, const QString&)> read;
        std::set<QString> leftOut; // of ann's takes; bob's utt01 and utt06 are always listed
        bool namesSpeaker;
    };
    const Case cases[] = {
        {"kaldi", ReadKaldi, {"utt03", "utt04", "a|b", "~tilde", "with space"}, true},
        {"ljspeech", ReadLjSpeech, {"utt03", "utt05", "a|b"}, false},
        {"jsonl", ReadJsonLines, {}, true},
        {"tsv", ReadTsv, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString folder = m_dir.filePath(QStringLiteral("book-%1").arg(c.format));
        // A tsv list goes to a folder when its name ends in "/"; the others always do.
        const bool tsv = QString(c.format) == "tsv";
        EXPECT_EQ(Manifest({"--format", c.format, "--output", tsv ? folder + '/' : folder}), 1);
        Utterances expected;
        for (const char* name : kAnnTakes) {
            if (!c.leftOut.count(name)) {
                expected[QStringLiteral("ann-") + name] = {c.namesSpeaker ? "ann" : "",
                                                           PromptOf(name)};
            }
        }
        for (const char* name : kBobTakes) {
            expected[QStringLiteral("bob-") + name] = {c.namesSpeaker ? "bob" : "", PromptOf(name)};
        }
        EXPECT_EQ(c.read(folder, m_takes), expected);
        for (const QString& name : c.leftOut) {
            EXPECT_TRUE(m_errors.contains(", ann/" + name + ".wav: ")) << name.toStdString();
        }
        EXPECT_TRUE(m_errors.contains("1 row has no take yet in ann/: book row 10"))
            << m_errors.toStdString();
        const QStringList lines = m_errors.trimmed().split(u'\n');
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("sonimer: %1 takes listed, %2 left "
                                                           "out, 9 missing; recorded: ann ")
                                                .arg(expected.size())
                                                .arg(c.leftOut.size())))
            << lines.last().toStdString();
    }
}

// --speaker lists that speaker's folder alone; an id that is not one is a usage error.
TEST_F(DatasetFolderTest, OneSpeakerAlone) {
    const QString folder = m_dir.filePath("bob-kaldi");
    EXPECT_EQ(Manifest({"--format", "kaldi", "--speaker", "bob", "--output", folder}), 1);
    EXPECT_EQ(ReadKaldi(folder, m_takes).size(), 2u);
    EXPECT_FALSE(m_errors.contains("ann/")) << m_errors.toStdString();
    EXPECT_TRUE(m_errors.contains("recorded: bob ")) << m_errors.toStdString();
    for (const char* id : {"bo b", "previous", "../ann", ""}) {
        EXPECT_EQ(Manifest({"--format", "jsonl", "--speaker", id, "--output", folder}), 2) << id;
    }
}

// A second export into its folder replaces its own files and links: a take no longer listed
// loses its link, while a file or a link the program did not make stays as it was.
TEST_F(DatasetFolderTest, ASecondExportReplacesOnlyItsOwn) {
    const QString folder = m_dir.filePath("out");
    ASSERT_EQ(Manifest({"--format", "jsonl", "--output", folder}), 1);
    ASSERT_TRUE(QFileInfo(folder + "/wavs/bob-utt06.wav").isSymLink());
    WriteFile(folder + "/notes.txt", "mine\n");
    WriteFile(folder + "/wavs/extra.wav", "not a link\n");
    ASSERT_TRUE(QFile::link(m_dir.filePath("elsewhere.wav"), folder + "/wavs/other.wav"));
    ASSERT_TRUE(QFile::remove(Take("bob", "utt06")));
    const FolderTree before = ReadFolderTree(folder);

    EXPECT_EQ(Manifest({"--format", "jsonl", "--output", folder}), 1);
    FolderTree after = ReadFolderTree(folder);
    EXPECT_EQ(after.count("wavs/bob-utt06.wav"), 0u);
    EXPECT_NE(after["metadata.jsonl"], before.at("metadata.jsonl"));
    EXPECT_EQ(ReadJsonLines(folder, m_takes).count("bob-utt06"), 0u);
    for (const char* kept :
         {"notes.txt", "wavs/extra.wav", "wavs/other.wav", "wavs/ann-utt01.wav"}) {
        EXPECT_EQ(after[kept], before.at(kept)) << kept;
    }
    for (const auto& [name, content] : after) {
        EXPECT_FALSE(name.contains(".sonimer-")) << name.toStdString();
    }
}

// What stands where the export would write, and what the run must say. Every such run exits 1
// and leaves what was planted as it was; no take and nothing in the take folder changes.
TEST_F(DatasetFolderTest, WhatItDidNotMakeIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        const char* output;
        std::function<void(const QDir&)> plant;
        const char* error;
    };
    const Case cases[] = {
        {"AFileWhereALinkGoes", "out",
         [](const QDir& d) {
             ASSERT_TRUE(d.mkpath("out/wavs"));
             WriteFile(d.filePath("out/wavs/ann-utt01.wav"), "a file of the user's\n");
         },
         "out/wavs/ann-utt01.wav is not a link this program made; it is left as it is"},
        {"ALinkToElsewhereWhereALinkGoes", "out",
         [](const QDir& d) {
             ASSERT_TRUE(d.mkpath("out/wavs"));
             WriteFile(d.filePath("elsewhere.wav"), "another file\n");
             ASSERT_TRUE(
                 QFile::link(d.filePath("elsewhere.wav"), d.filePath("out/wavs/bob-utt01.wav")));
         },
         "out/wavs/bob-utt01.wav is not a link this program made"},
        {"TheFolderIsALink", "out",
         [](const QDir& d) {
             ASSERT_TRUE(d.mkdir("real"));
             ASSERT_TRUE(QFile::link(d.filePath("real"), d.filePath("out")));
         },
         "out is a link; the dataset is not written there"},
        {"TheFolderIsInTheTakeFolder", "book/ann/data", [](const QDir&) {},
         "is inside the take folder"},
        {"TheFolderIsASpeakersFolder", "book/bob", [](const QDir&) {}, "is inside the take folder"},
        {"TheFolderHoldsAnotherFormat", "out",
         [](const QDir& d) {
             ASSERT_TRUE(d.mkdir("out"));
             WriteFile(d.filePath("out/wav.scp"), "a kaldi list\n");
         },
         "holds another format's wav.scp; each format goes to a folder of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(WriteCorpus(QDir(dir.path())));
        ASSERT_NO_FATAL_FAILURE(c.plant(QDir(dir.path())));
        // The verdicts are settled first, so that the run itself changes nothing.
        RunWithoutDisplay({"--manifest", "book.csv"}, dir.path());
        const FolderTree before = ReadFolderTree(dir.path());
        const ProcessResult result = RunWithoutDisplay(
            {"--manifest", "book.csv", "--format", "ljspeech", "--output", c.output}, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
        FolderTree after = ReadFolderTree(dir.path());
        for (const auto& [path, content] : before) {
            EXPECT_EQ(after[path], content) << path.toStdString();
        }
        for (const auto& [path, content] : after) {
            EXPECT_TRUE(before.count(path) || path.startsWith("out/wavs/")) << path.toStdString();
        }
        EXPECT_EQ(after.count("out/metadata.csv") + after.count("real/metadata.csv"), 0u);
    }
}

} // namespace
