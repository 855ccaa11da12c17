#pragma once

#include "tests/support/DialogSession.h"
#include "tests/support/TestSettings.h"
#include "ui/CRecordDlg.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// A main dialog shown and painted once, as after start-up.
class RecordDlgTest : public ::testing::Test, protected DialogSession {
protected:
    void SetUp() override {
        m_dlg = std::make_unique<CRecordDlg>(TestSettings());
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
        QTRY_VERIFY(m_dlg->GetDlgItem(CRecordDlg::IDC_STATUS)->font().pixelSize() > 11);
    }
    void TearDown() override { m_dlg.reset(); }

    CRecordDlg& Dialog() const override { return *m_dlg; }

private:
    std::unique_ptr<CRecordDlg> m_dlg;
};
