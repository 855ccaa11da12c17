/*
 * Runs the program's --check mode as a separate process on WAV files made for each test, and
 * compares its exit status, its table on standard output and its messages on standard error with
 * the expected text. A test that needs takes writes them into the fixture's temporary folder
 * first, then calls Check, which keeps both streams in the fixture for the expectations after it.
 * Together the cases pin the exit statuses: 0 without faults, 1 for a fault or a skipped file, 2
 * for wrong usage.
 */
#include "tests/support/RunWithoutDisplay.h"
#include "tests/support/SyntheticTakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

class TakeCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("takes/previous/sine-6"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("takes/.recording"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("takes/more"));
    }
    QString PathOf(const QString& relative) const { return m_dir.filePath(relative); }
    // A failed ASSERT returns from Write alone, not from the test that called it.
    void Write(const QString& relative, const synthetic::Samples& samples) const {
        ASSERT_TRUE(synthetic::WriteTake(PathOf(relative), samples)) << relative.toStdString();
    }
    // Runs `sonimer --check` without a display; the exit status.
    int Check(const QStringList& arguments) {
        const ProcessResult result = RunWithoutDisplay(
            QStringList{"--check"} + arguments, QDir::currentPath(), SONIMER_EXECUTABLE, 60000);
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns int.
        EXPECT_TRUE(result.finished);
        m_lines = result.out.split('\n');
        m_errors = result.err;
        // Text with a final newline splits into its lines and one empty string, dropped here.
        // Empty output splits into just that string, which leaves m_lines empty.
        EXPECT_EQ(m_lines.takeLast(), "") << "the output ends in a line end";
        return result.status;
    }

    QTemporaryDir m_dir;
    // Each Check replaces both this and m_errors, so a test reads them before its next run.
    QStringList m_lines;
    QString m_errors;
};

// A take folder: every take in it and in its subfolders gets its line, sorted by name,
// with its verdict; earlier takes, hidden files and files of other kinds are passed over,
// a WAV file that is not PCM is named and skipped.
TEST_F(TakeCheckTest, EveryTakeOfAFolderGetsItsLineAndVerdict) {
    QStringList expected;
    for (const synthetic::Take& take : synthetic::Takes()) {
        const QString name = "takes/" + QString(take.name) + ".wav";
        Write(name, take.samples);
        expected << PathOf(name) + '\t' +
                        QString::number(double(take.samples.size()) / synthetic::kRate, 'f', 2) +
                        '\t' + QString(take.verdict);
    }
    // Take.WAV is appended after this sort: a subfolder's takes are expected after the folder's
    // own, wherever "more" would sort among their names.
    std::sort(expected.begin(), expected.end());
    const synthetic::Samples good = synthetic::Framed(synthetic::Sine(1, -6));
    Write("takes/more/Take.WAV", good);
    expected << PathOf("takes/more/Take.WAV") + "\t1.60\tok";
    // If one of these four silent files were picked up, it would add a line and break the count
    // below.
    Write("takes/previous/sine-6/1.wav", synthetic::Silence(1));
    Write("takes/.recording/sine-6.wav", synthetic::Silence(1));
    Write("takes/.take-0123456789", synthetic::Silence(1));
    Write("takes/notes.txt", synthetic::Silence(1));
    QFile floatTake(PathOf("takes/more/float.wav"));
    ASSERT_TRUE(floatTake.open(QIODevice::WriteOnly));
    QByteArray bytes = synthetic::WaveBytes(good);
    // Byte 20 is the low byte of the format tag, after the 12-byte RIFF header and the 8-byte fmt
    // chunk header. The rest of the file stays as it was.
    bytes[20] = 3; // IEEE float
    floatTake.write(bytes);
    floatTake.close();

    EXPECT_EQ(Check({PathOf("takes")}), 1);
    ASSERT_EQ(m_lines.size(), expected.size() + 1) << m_lines.join('\n').toStdString();
    const QString summary = m_lines.takeLast();
    QStringList got;
    for (const QString& line : m_lines) {
        const QStringList cells = line.split('\t');
        ASSERT_EQ(cells.size(), 6) << line.toStdString();
        got << QStringList{cells[0], cells[1], cells[5]}.join('\t');
    }
    EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
    // These counts are fixed: 17 is the 16 takes of synthetic::Takes() plus Take.WAV, so a new
    // synthetic take changes this text.
    EXPECT_EQ(summary.toStdString(),
              "checked 17 takes: 3 ok, 1 with warnings, 13 with faults, 1 skipped");
    EXPECT_EQ(m_errors.toStdString(), "sonimer: " + PathOf("takes/more/float.wav").toStdString() +
                                          ": not PCM but IEEE float samples, skipped\n");
}

// The measures in their columns: seconds, peak and RMS in dBFS, clipped runs.
TEST_F(TakeCheckTest, ALineHoldsTheMeasuresOfTheTake) {
    // 6 dB over full scale is about twice the amplitude. Such a sine clipped at full scale has a
    // mean square near 0.78, hence the RMS of -1.1 dB. Without Framed it has no quiet at either
    // end, hence both cut-off faults.
    Write("takes/clipped.wav", synthetic::Sine(1, 6));
    Write("takes/silence.wav", synthetic::Silence(0.5));
    EXPECT_EQ(Check({PathOf("takes/clipped.wav"), PathOf("takes/silence.wav")}), 1);
    ASSERT_EQ(m_lines.size(), 3);
    EXPECT_EQ(m_lines[0].toStdString(),
              (PathOf("takes/clipped.wav") +
               "\t1.00\t0.0\t-1.1\t882\tclipped 882\u00D7, starts cut off, ends cut off")
                  .toStdString());
    EXPECT_EQ(m_lines[1].toStdString(),
              (PathOf("takes/silence.wav") + "\t0.50\t-inf\t-inf\t0\tsilence only").toStdString());
}

// Good takes and warnings pass; a folder of earlier takes is checked when named.
TEST_F(TakeCheckTest, NoFaultExitsZeroAndANamedPreviousFolderIsChecked) {
    Write("takes/previous/sine-6/1.wav", synthetic::Framed(synthetic::Sine(1, -6)));
    Write("takes/noisy.wav", synthetic::TakeNamed("noisy"));
    EXPECT_EQ(Check({PathOf("takes/previous"), PathOf("takes/noisy.wav")}), 0)
        << m_errors.toStdString();
    ASSERT_EQ(m_lines.size(), 3);
    // Lines follow the order of the arguments: previous was named first, though noisy.wav sorts
    // before it.
    EXPECT_TRUE(m_lines[0].startsWith(PathOf("takes/previous/sine-6/1.wav") + '\t'));
    // The verdict has a true minus sign and a no-break space, while the measure columns use a
    // plain hyphen.
    EXPECT_TRUE(m_lines[1].endsWith("\tnoisy: floor \u221244\u00A0dBFS"));
    // The skipped count is left out when it is zero.
    EXPECT_EQ(m_lines[2].toStdString(), "checked 2 takes: 1 ok, 1 with warnings, 0 with faults");
}

TEST_F(TakeCheckTest, MissingFilesAreSkippedAndUsageErrorsExitTwo) {
    EXPECT_EQ(Check({PathOf("missing.wav")}), 1);
    EXPECT_EQ(m_errors.toStdString(), "sonimer: " + PathOf("missing.wav").toStdString() +
                                          ": No such file or directory, skipped\n");
    EXPECT_EQ(m_lines,
              QStringList{"checked 0 takes: 0 ok, 0 with warnings, 0 with faults, 1 skipped"});

    // No path at all, then a path with --seconds: the usage text goes to standard error and not
    // even a summary is printed.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{PathOf("takes"), "--seconds"}}) {
        EXPECT_EQ(Check(arguments), 2);
        EXPECT_TRUE(m_errors.contains("Usage: sonimer")) << m_errors.toStdString();
        EXPECT_TRUE(m_lines.isEmpty());
    }
}

// A FIFO, named or in a folder, directly or through a link, opens no writer's end and is
// not read: it is skipped as not a regular file, and the check goes on to the next take.
TEST_F(TakeCheckTest, AFifoIsSkippedAsNotARegularFileWithoutWaiting) {
    // The FIFO "elsewhere" lies outside takes, so the check reaches it only through link.wav.
    for (const char* fifo : {"direct.wav", "takes/pipe.wav", "elsewhere"}) {
        // Opening a FIFO for reading normally blocks until a writer opens it, and none does here.
        ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf(fifo)).constData(), 0666), 0) << fifo;
    }
    ASSERT_TRUE(QFile::link(PathOf("elsewhere"), PathOf("takes/link.wav")));
    Write("takes/sine.wav", synthetic::Framed(synthetic::Sine(1, -6)));

    EXPECT_EQ(Check({PathOf("direct.wav"), PathOf("takes")}), 1);
    QString expected;
    for (const char* fifo : {"direct.wav", "takes/link.wav", "takes/pipe.wav"}) {
        expected += "sonimer: " + PathOf(fifo) + ": not a regular file, skipped\n";
    }
    EXPECT_EQ(m_errors.toStdString(), expected.toStdString());
    ASSERT_EQ(m_lines.size(), 2) << m_lines.join('\n').toStdString();
    EXPECT_TRUE(m_lines[0].startsWith(PathOf("takes/sine.wav") + '\t'));
    EXPECT_EQ(m_lines[1].toStdString(),
              "checked 1 take: 1 ok, 0 with warnings, 0 with faults, 3 skipped");
}

} // namespace
