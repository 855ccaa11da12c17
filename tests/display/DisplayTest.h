#pragma once

#include "tests/display/ProgramOnDisplay.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/FixturePath.h"
#include "tests/support/PrivateServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A window test: the program on the X display against the private sound server, working in
// a folder of the test's own with settings of its own. Start() starts it (again, after it
// ended, with the same settings); screenshots that Keep() is given are written to
// build/.../display-shots/ for a person to look at.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnXDisplay()) {
            GTEST_SKIP() << "no X display: the window tests run on one, as tools/test.sh "
                            "starts it: eval \"$(tools/x-server.sh start DIR)\"";
        }
        RequirePrivateServer();
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir().mkpath(SettingsHome()));
    }

    // The program, started with arguments (a workbook in Folder()); a test failure when its
    // window does not come.
    ProgramOnDisplay& Start(const QStringList& arguments = {}) {
        m_program = std::make_unique<ProgramOnDisplay>(SettingsHome(), Folder());
        const bool started = m_program->Start(arguments);
        EXPECT_TRUE(started) << "no window of sonimer " << arguments.join(' ').toStdString()
                             << m_program->Errors().toStdString();
        return *m_program;
    }

    // A fixture workbook copied into the test's folder as name.
    QString Workbook(const QString& fixture, const QString& name) const {
        return CopyFixture(m_root, fixture, name);
    }

    // Waits until the workbook named name has been opened: its take folder is there.
    bool AwaitOpened(const QString& name) const {
        const QString folder = TakeFolder(name);
        return QTest::qWaitFor([&] { return QFileInfo(folder).isDir(); }, 30000);
    }
    QString TakeFolder(const QString& workbook) const {
        return m_root.filePath(QFileInfo(workbook).completeBaseName());
    }

    // Waits until the take file at path holds at least seconds of sound: the take runs and
    // its sound reaches the disk.
    static bool AwaitSound(const QString& path, double seconds) {
        const qint64 bytes = 46 + qint64(seconds * 88200);
        return QTest::qWaitFor([&] { return QFileInfo(path).size() >= bytes; }, 30000);
    }

    // Space and Enter, as the keyboard is now: the first row is chosen and its take, recorded
    // into path, starts (so the keys reached the list); Enter again ends it, complete.
    static void RecordTheFirstRow(const QString& path) {
        PressKeys({"space", "Return"});
        ASSERT_TRUE(AwaitSound(path, 0.5)) << "no take from the keys: they did not reach the list";
        PressKeys({"Return"});
        ExpectCompleteTake(path);
    }

    // The window menu opened with the Menu key and its item chosen by its mnemonic key; a
    // test failure when no menu came.
    void ChooseFromMenuByKey(const QString& mnemonic) const {
        PressKeys({"Menu"});
        ASSERT_FALSE(m_program->AwaitNewWindow({m_program->MainWindow()}).isEmpty()) << "no menu";
        PressKeys({mnemonic});
    }

    // Writes the image to display-shots/TEST-label.png in the build folder.
    static void Keep(const QImage& image, const QString& label) { KeepShot(image, label); }

    QString Folder() const { return m_root.path(); }
    QString SettingsHome() const { return m_root.filePath(".config"); }
    ProgramOnDisplay& Program() { return *m_program; }

private:
    QTemporaryDir m_root;
    std::unique_ptr<ProgramOnDisplay> m_program;
};
