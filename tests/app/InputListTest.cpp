#include "tests/audio/AudioTestSupport.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/ServerModule.h"
#include "tests/support/ToneMarks.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// A sine source of this test process's own on the private server, with a tone only it carries.
class InputListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_source.IsLoaded());
    }

    // Runs sonimer with arguments in the environment of the tests, PULSE_SOURCE as given
    // (unset when empty); its exit status.
    int Run(const QStringList& arguments, const QString& defaultSource = {},
            const QString& standardOutput = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("PULSE_SOURCE");
        if (!defaultSource.isEmpty()) {
            environment.insert("PULSE_SOURCE", defaultSource);
        }
        QProcess sonimer;
        sonimer.setProcessEnvironment(environment);
        if (!standardOutput.isEmpty()) {
            sonimer.setStandardOutputFile(standardOutput);
        }
        sonimer.start(SONIMER_EXECUTABLE, arguments);
        EXPECT_TRUE(sonimer.waitForFinished(30000));
        m_output = QString::fromLocal8Bit(sonimer.readAllStandardOutput());
        m_errors = QString::fromLocal8Bit(sonimer.readAllStandardError());
        return sonimer.exitCode();
    }

    const QString m_name = QStringLiteral("listed_%1").arg(QCoreApplication::applicationPid());
    const QString m_description = m_name + "Tone";
    static constexpr double kHz = 1350;
    ServerModule m_source{{"module-sine-source", "source_name=" + m_name, "rate=44100",
                           QStringLiteral("frequency=%1").arg(kHz),
                           "source_properties=device.description=" + m_description}};
    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/input-list-test-XXXXXX")};
    QString m_output;
    QString m_errors;
};

// One line a source, name and description apart by a tab: the default first, the server's own
// or the one PULSE_SOURCE names; the inputs before the monitors of outputs.
TEST_F(InputListTest, ListInputsPrintsNameTabDescriptionTheDefaultFirst) {
    for (const QString& chosen : {QString(), m_name}) {
        ASSERT_EQ(Run({"--list-inputs"}, chosen), 0) << m_errors.toStdString();
        const QStringList lines = m_output.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2) << m_output.toStdString();
        EXPECT_TRUE(lines.first().startsWith((chosen.isEmpty() ? "sine.monitor" : chosen) + '\t'))
            << m_output.toStdString();
        EXPECT_TRUE(lines.contains(m_name + '\t' + m_description)) << m_output.toStdString();
        bool monitors = false;
        for (const QString& line : lines.mid(1)) {
            ASSERT_EQ(line.count(u'\t'), 1) << line.toStdString();
            const bool monitor = line.section(u'\t', 0, 0).endsWith(".monitor");
            EXPECT_TRUE(monitor || !monitors)
                << "an input after the monitors: " << line.toStdString();
            monitors = monitors || monitor;
        }
    }
}

// A list that cannot be written out is not listed: to a full device it exits 1 with the
// reason, though it is shorter than the output's buffer.
TEST_F(InputListTest, ListInputsToAFullDeviceExitsOne) {
    EXPECT_EQ(Run({"--list-inputs"}, {}, "/dev/full"), 1);
    EXPECT_EQ(m_errors, "sonimer: cannot write to standard output: No space left on device\n");
}

// --input records from the source of that name; a name the server does not have is refused
// with exit status 2, named in the message, and no take is made.
TEST_F(InputListTest, RecordWithInputRecordsFromThatSourceAndAnUnknownOneExitsTwo) {
    const QString take = m_dir.filePath("listed.wav");
    ASSERT_EQ(Run({"--record", take, "--seconds", "1", "--input", m_name}), 0)
        << m_errors.toStdString();
    QFile file(take);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<std::int16_t> samples = Samples(file.readAll());
    ASSERT_GT(samples.size(), 2 * kToneWindow);
    EXPECT_GT(ToneAmplitude(samples, samples.size() / 2, kHz), 1000);
    EXPECT_NEAR(Analyse(samples).hz, kHz, 5);

    const QString unknown = m_name + "_gone";
    const QString none = m_dir.filePath("none.wav");
    EXPECT_EQ(Run({"--record", none, "--seconds", "1", "--input", unknown}), 2);
    EXPECT_TRUE(m_errors.contains(unknown)) << m_errors.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
