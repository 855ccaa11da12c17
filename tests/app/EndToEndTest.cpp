// The whole road against the private sound server: a workbook named at start-up, a click on a
// prompt, Enter, Down, Enter, and the takes in the workbook's take folder; and the real program
// started with a workbook, ended by SIGTERM.
#include "platform/CStandardErrorMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MonitorProbe.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestSettings.h"
#include "ui/CRecordDlg.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_root.isValid());
    }

    QTemporaryDir m_root;
};

// The dialog runs modally and opens the workbook once its loop runs, as the program does for
// `sonimer WORKBOOK`; the user then reads two prompts in the continuous mode with the keyboard
// alone, every key going where the focus is, and Escape ends the program.
TEST_F(EndToEndTest, WorkbookFromTheCommandLineRecordsTwoTakesFromTheKeyboard) {
    const QString workbook = CopyFixture(m_root, "gnumeric-formulas.xls", "day1.xls");
    CStandardErrorMessages messages;
    CRecordDlg dialog(TestSettings(), messages);
    QTimer::singleShot(0, &dialog, [&dialog, workbook] { dialog.OpenWorkbook(workbook); });
    QTimer::singleShot(0, &dialog, [&dialog] {
        const auto closeAtEnd = qScopeGuard([&dialog] {
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The dialog makes its fonts when it first paints.
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.m_fontList.pixelSize() > 0; }));
        // The workbook is read off this thread; its list comes when the reader is done.
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return dialog.m_session.m_sheets.size() == 1; }));
        CPromptListCtrl* list = dialog.m_session.m_sheets[0].list;
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->font(), dialog.m_fontList);
        const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        ASSERT_EQ(QApplication::focusWidget(), list);

        key(Qt::Key_Space); // chooses the first row
        EXPECT_EQ(dialog.m_session.m_nCurrentRow, 0);
        key(Qt::Key_Return);
        EXPECT_TRUE(dialog.m_session.IsRecording());
        EXPECT_TRUE(MonitorHasDrawn());
        key(Qt::Key_Down);
        EXPECT_EQ(dialog.m_session.m_nCurrentRow, 1);
        EXPECT_TRUE(dialog.m_session.IsRecording());
        EXPECT_TRUE(MonitorHasDrawn());
        key(Qt::Key_Escape); // ends the take with its file complete and the program
        EXPECT_FALSE(dialog.m_session.IsRecording());
        EXPECT_FALSE(dialog.isVisible());
    });
    dialog.exec();

    const QString folder = m_root.filePath("day1");
    // Column 1 names the takes: a formula's cached number and a text.
    EXPECT_EQ(QDir(folder).entryList({"*.wav"}, QDir::Files, QDir::Name),
              QStringList({"3.000000.wav", "take-01.wav"}));
    ExpectCompleteTake(folder + "/3.000000.wav");
    ExpectCompleteTake(folder + "/take-01.wav");
}

// The real program, given a workbook by a relative path: its take folder appears beside the
// workbook once the workbook is open, and SIGTERM ends the program with status 0.
TEST_F(EndToEndTest, ProgramOpensTheWorkbookItIsGivenAndEndsOnSigterm) {
    CopyFixture(m_root, "writeexcel-sheets.xls", "day2.xls");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_root.path());
    program.start(SONIMER_EXECUTABLE, {"day2.xls"});
    ASSERT_TRUE(program.waitForStarted());

    const QString folder = m_root.filePath("day2");
    const bool opened = QTest::qWaitFor([&] { return QFileInfo(folder).isDir(); }, 30000);
    EXPECT_TRUE(opened) << "no take folder " << folder.toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
}

} // namespace
