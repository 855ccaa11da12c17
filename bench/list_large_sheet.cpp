// A prompt list of 65536 rows x 256 columns: the memory its cells take beyond their texts,
// the time to fill it, and the time to go through it with Page Down to the last row.

#include "bench/BenchMain.h"
#include "platform/CStandardErrorMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingSession.h"

#include <QKeyEvent>

#include <chrono>
#include <malloc.h>

namespace {

constexpr int kRows = 65536;
constexpr int kColumns = 256;

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Fills every cell with a text of 1 to 8 characters (fill = all) or, as in a prompt sheet,
// only the first two columns; the rest are empty cells. Returns the bytes of the texts.
size_t Fill(CSheetModel& cells, bool all) {
    static const QString texts[] = {"a",     "b2",     "c3x",     "d4xy",
                                    "e5xyz", "f6xyzw", "g7xyzwv", "h8xyzwvu"};
    size_t textBytes = 0;
    cells.BeginFill(kRows, kColumns);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QString& text = all || c < 2 ? texts[(r + c) % 8] : QString("          ");
            cells.SetCellText(r, c, text);
            textBytes += all || c < 2 ? text.size() * sizeof(char16_t) : 0;
        }
    }
    cells.EndFill();
    return textBytes;
}

void BM_FillMemory(benchmark::State& state) {
    const bool all = state.range(0) != 0;
    CStandardErrorMessages messages;
    CRecordingSession session(messages);
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto* list = new CPromptListCtrl(session);
        const auto start = std::chrono::steady_clock::now();
        const size_t textBytes = Fill(list->Cells(), all);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const size_t used = HeapInUse() - before;
        state.SetIterationTime(seconds);
        state.counters["text_MB"] = double(textBytes) / (1 << 20);
        state.counters["beyond_text_MB"] = (double(used) - double(textBytes)) / (1 << 20);
        delete list;
    }
}
BENCHMARK(BM_FillMemory)
    ->ArgName("every_cell")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The list as it stands on its sheet tab: Arial 50, a page of about five rows. The presses
// come as fast as the list takes them; the list is painted after every press (every_page:1),
// or at most 60 times a second, as a screen shows it (every_page:0).
void BM_PageDownToTheEnd(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool everyPage = state.range(0) != 0;
    const auto frame = std::chrono::microseconds(everyPage ? 0 : 16667);
    CStandardErrorMessages messages;
    CRecordingSession session(messages);
    CPromptListCtrl list(session);
    QFont font("Arial");
    font.setPixelSize(45);
    list.ApplyListStyle(font);
    Fill(list.Cells(), true);
    list.resize(480, 290);
    list.show();
    QCoreApplication::processEvents();
    session.m_bRowClicked = true;
    int presses = 0;
    for (auto _ : state) {
        list.setCurrentIndex(list.model()->index(0, 0));
        list.viewport()->repaint();
        presses = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point painted = start;
        while (list.currentIndex().row() < kRows - 1) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(&list, &press);
            ++presses;
            if (Clock::now() - painted >= frame) {
                list.viewport()->repaint();
                painted = Clock::now();
            }
        }
        list.viewport()->repaint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["presses"] = presses;
}
BENCHMARK(BM_PageDownToTheEnd)
    ->ArgName("every_page")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
