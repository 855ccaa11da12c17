#include "platform/CSettings.h"
#include "tests/support/ChildPeakMemory.h"
#include "tests/support/CollectedMessages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeaderRowWorkbook.h"
#include "ui/CRecordDlg.h"
#include "ui/WorkbookSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file someone else put in the program's place, and what the program says of it.
struct Planted {
    const char* name;
    void (*plant)(const QString& file); // the folder above file exists
    const char* reason;                 // the settings file PATH REASON; ...
    bool unreadable = false;            // needs permission bits, which do not stop root
};

void Fifo(const QString& file) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
}

void LinkToZero(const QString& file) {
    ASSERT_TRUE(QFile::link("/dev/zero", file));
}

// 300 MB, sparse.
void Oversized(const QString& file) {
    WriteFile(file, "[General]\n");
    ASSERT_TRUE(QFile::resize(file, qint64(300) << 20));
}

void Unreadable(const QString& file) {
    WriteFile(file, "[capture]\npreRoll=true\n");
    ASSERT_TRUE(QFile::setPermissions(file, {}));
}

// The settings folder is a regular file: nothing can be read from it or written into it.
void FolderIsAFile(const QString& file) {
    const QString folder = QFileInfo(file).path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFile(folder, "not a folder\n");
}

const Planted kPlanted[] = {
    {"Fifo", Fifo, "is not a regular file"},
    {"LinkToDevZero", LinkToZero, "is not a regular file"},
    {"Oversized", Oversized, "is too large"},
    {"Unreadable", Unreadable, "cannot be read", true},
    {"FolderIsAFile", FolderIsAFile, "cannot be written"},
};

QString SettingsProblem(const QString& file, const char* reason) {
    return QStringLiteral("the settings file %1 %2; settings are not kept").arg(file, reason);
}

// A header-row workbook and the settings the program finds under XDG_CONFIG_HOME=config.
class SettingsFileTest : public ::testing::TestWithParam<Planted> {
protected:
    void SetUp() override {
        if (GetParam().unreadable && ::geteuid() == 0) {
            GTEST_SKIP() << "permission bits do not stop root from reading the settings file";
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_file).path()));
        ASSERT_NO_FATAL_FAILURE(GetParam().plant(m_file));
        m_workbook = WriteHeaderRowWorkbook(m_root, "list.csv");
    }

    QStringList SettingsMessages() const {
        return m_messages.Texts().filter(QStringLiteral("the settings file "));
    }

    CCollectedMessages m_messages;

    QTemporaryDir m_root;
    const QString m_config = m_root.filePath("config");
    const QString m_file = m_config + "/Local AppWizard-Generated Applications/Sonimer Sample.conf";
    QString m_workbook;
};

// --manifest neither hangs nor reads the file: it says once why the settings are not kept when
// it cannot read them, and lists the header row, which no setting it could read leaves out.
TEST_P(SettingsFileTest, TheManifestSaysSoOnceAndListsTheHeaderRow) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", m_config);
    process.setProcessEnvironment(environment);
    process.start(SONIMER_EXECUTABLE, {"--manifest", m_workbook, "--missing"});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        FAIL() << "--manifest did not return";
    }
    EXPECT_EQ(process.exitCode(), 1) << "the rows have no takes";
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    const QString told = "sonimer: " + SettingsProblem(m_file, GetParam().reason) + "\n";
    // Nothing is written by --manifest, so a folder that cannot be written into is not told.
    const bool readProblem = QString(GetParam().reason) != "cannot be written";
    EXPECT_EQ(errors.count("the settings file"), readProblem ? 1 : 0) << errors.toStdString();
    EXPECT_EQ(errors.contains(told), readProblem) << errors.toStdString();
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).contains("编号.wav\t"));
}

// Not even the oversized file is read: the run holds what it holds without it.
TEST_P(SettingsFileTest, TheManifestHoldsNoMoreMemoryThanWithoutTheFile) {
    const QByteArray home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    const std::string program = SONIMER_EXECUTABLE;
    const std::string workbook = QFile::encodeName(m_workbook).toStdString();
    const ChildRun planted = RunForPeakMemory(program, {"--manifest", workbook, "--missing"});
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath("empty")));
    const ChildRun clean = RunForPeakMemory(program, {"--manifest", workbook, "--missing"});
    qputenv("XDG_CONFIG_HOME", home);
    EXPECT_EQ(planted.status, clean.status);
    EXPECT_LT(planted.peakKilobytes - clean.peakKilobytes, 16 * 1024);
}

// The window starts from the defaults and tells the problem once, however often a choice is
// written afterwards; the choice holds for the session.
TEST_P(SettingsFileTest, TheWindowTellsItOnceAndKeepsTheChoiceInMemory) {
    CSettings settings(m_file, m_messages);
    CRecordDlg dialog(settings, m_messages);
    settings.TellProblem(); // as the application does once the window shows
    EXPECT_FALSE(settings.Value("capture/preRoll", false).toBool());
    for (int i = 0; i < 3; ++i) {
        RememberHeaderRow(settings, m_workbook, i % 2 == 0);
        settings.TellProblem();
    }
    EXPECT_TRUE(HeaderRowSetting(settings, m_workbook));
    EXPECT_EQ(SettingsMessages(), QStringList{SettingsProblem(m_file, GetParam().reason)});
}

INSTANTIATE_TEST_SUITE_P(Planted, SettingsFileTest, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

// The header-row choice the window writes is the one --manifest reads: the same file and key.
TEST(SettingsSharedTest, TheManifestLeavesOutTheHeaderRowTheWindowWasToldOf) {
    QTemporaryDir root;
    const QString config = root.filePath("config");
    const QString workbook = WriteHeaderRowWorkbook(root, "list.csv");
    CCollectedMessages messages;
    {
        CSettings settings(config + "/Local AppWizard-Generated Applications/Sonimer Sample.conf",
                           messages);
        RememberHeaderRow(settings, workbook, true);
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config);
    process.setProcessEnvironment(environment);
    process.start(SONIMER_EXECUTABLE, {"--manifest", workbook, "--missing"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray errors = process.readAllStandardError();
    EXPECT_TRUE(errors.startsWith("sonimer: ") && errors.endsWith(" listed\n") &&
                errors.count('\n') == 1)
        << "only the figures: " << errors.toStdString();
    const QString list = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_FALSE(list.contains("编号")) << list.toStdString();
    EXPECT_TRUE(list.contains("utt_0001.wav\t")) << list.toStdString();
}

} // namespace
