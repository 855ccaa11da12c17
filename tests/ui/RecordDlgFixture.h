#pragma once

#include "tests/support/CollectedMessages.h"
#include "tests/support/DialogSession.h"
#include "tests/support/TestSettings.h"
#include "ui/CRecordDlg.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A main dialog shown and painted once, as after start-up; what it tells the user is
// collected in messages.
class RecordDlgTest : public ::testing::Test, protected DialogSession {
protected:
    void SetUp() override {
        m_dlg = std::make_unique<CRecordDlg>(TestSettings(), messages);
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
        QTRY_VERIFY(m_dlg->GetDlgItem(CRecordDlg::IDC_STATUS)->font().pixelSize() > 11);
    }
    void TearDown() override { m_dlg.reset(); }

    CRecordDlg& Dialog() const override { return *m_dlg; }

    CCollectedMessages messages;

private:
    std::unique_ptr<CRecordDlg> m_dlg;
};
