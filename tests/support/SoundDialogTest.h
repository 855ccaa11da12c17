#pragma once

#include "tests/support/CollectedMessages.h"
#include "tests/support/DialogSession.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestSettings.h"
#include "ui/CRecordDlg.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The main dialog shown on the private sound server, a folder of its own for the test's
// workbooks and takes, and the user's messages collected in messages.
class SoundDialogTest : public ::testing::Test, protected DialogSession {
protected:
    CRecordDlg& Dialog() const override { return *dialog; }

    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(root.isValid());
        ASSERT_NO_FATAL_FAILURE(ShowDialog());
    }

    // A new main dialog, shown.
    void ShowDialog() {
        dialog = std::make_unique<CRecordDlg>(TestSettings(), messages);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void TearDown() override { dialog.reset(); }

    QTemporaryDir root;
    CCollectedMessages messages;
    std::unique_ptr<CRecordDlg> dialog;
};
