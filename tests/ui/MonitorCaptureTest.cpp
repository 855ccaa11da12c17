#include "MonitorImage.h"
#include "RecordDlgFixture.h"

#include "audio/CSoundRecorder.h"
#include "tests/support/PrivateServer.h"

#include <QTemporaryDir>

#include <set>
#include <vector>

namespace {

std::set<int> TraceColumns(CRecordDlg& dialog) {
    return ColumnsWith(MonitorImage(dialog), kMonitorTracePen);
}

// A take from the private sound server's sine: its start clears the old trace and the
// captured buffers draw the new one from the left edge on.
TEST_F(RecordDlgTest, ATakeClearsTheMonitorAndTheCaptureDrawsItsTrace) {
    ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
    const std::vector<short> earlier(100000, 20000);
    Dialog().DrawSamples(earlier.data(), earlier.size());
    ASSERT_GT(*TraceColumns(Dialog()).rbegin(), 150);

    QTemporaryDir folder;
    CSoundRecorder recorder;
    recorder.SetMonitor(&Dialog());
    ASSERT_TRUE(recorder.StartRecording(folder.filePath("take")))
        << recorder.StartFailureText().toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(Dialog().m_wndMonitor.Trace().Position() >= 5000, 10000);
    recorder.StopRecording();

    const int position = Dialog().m_wndMonitor.Trace().Position();
    const std::set<int> columns = TraceColumns(Dialog());
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), 0);
    EXPECT_LE(*columns.rbegin(), position / 500) << "the earlier trace is gone";
    QTRY_COMPARE(
        Dialog().m_wndMonitor.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(0, 150),
        kMonitorTracePen);
}

} // namespace
