// The window's export of the take list of a million-row workbook with no takes yet: the
// user-interface thread's longest stall from the save dialog's acceptance to the export's end,
// read as the longest gap between the ticks of a timer that fires whenever the thread is free,
// and the export's whole time.

#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "platform/CUserMessages.h"
#include "tests/support/OpenAndWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kRows = 1000000;

// The notes of the export, not shown: the benchmark measures the writing.
class CIgnoredMessages final : public CUserMessages {
public:
    void Show(const QString&) override {}
};

void BM_ExportOfAMillionRows(benchmark::State& state) {
    QTemporaryDir dir;
    QByteArray csv;
    for (int i = 0; i < kRows; ++i) {
        const QByteArray number = QByteArray::number(i);
        csv += "prompt " + number + ",t" + number + '\n';
    }
    QFile workbook(dir.filePath("million.csv"));
    workbook.open(QIODevice::WriteOnly);
    workbook.write(csv);
    workbook.close();
    CIgnoredMessages ignored;
    const std::unique_ptr<CRecordDlg> dialog = ShownDialog(ignored);
    if (!OpenAndWait(*dialog, workbook.fileName())) {
        state.SkipWithError("cannot open the workbook");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 lastTick = -1;
        qint64 longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (lastTick >= 0) {
                longest = std::max(longest, clock.nsecsElapsed() - lastTick);
                lastTick = clock.nsecsElapsed();
            }
        });
        ticks.start(0);
        // The save dialog, once shown, is given the list's name and accepted.
        QTimer accept;
        QObject::connect(&accept, &QTimer::timeout, [&] {
            if (auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                accept.stop();
                save->selectFile(dir.filePath("million.tsv"));
                clock.start();
                lastTick = 0;
                static_cast<QDialog*>(save)->accept(); // QFileDialog's own, virtual
            }
        });
        accept.start(10);
        QFile::remove(dir.filePath("million.tsv"));
        dialog->OnSysCommand(CRecordDlg::IDM_EXPORT_TAKE_LIST);
        const qint64 whole = clock.nsecsElapsed();
        state.SetIterationTime(double(whole) / 1e9);
        state.counters["longest_stall_ms"] = double(longest) / 1e6;
        state.counters["export_s"] = double(whole) / 1e9;
        state.counters["written"] = QFile::exists(dir.filePath("million.tsv"));
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ExportOfAMillionRows)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
