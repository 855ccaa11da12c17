#include "check/TakeVerdict.h"
#include "recording/CPromptListCtrl.h"
#include "tests/display/DisplayTools.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/ServerModule.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/WaitFor.h"
#include "ui/CInputMenu.h"
#include "ui/CPromptDisplay.h"
#include "ui/CTakeLine.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The rectangle a label's text is drawn in, as the label draws it.
QRect DrawnRect(const QLabel& label) {
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(label.font()).boundingRect(label.contentsRect(), flags, label.text());
}

// text without line breaks and spaces, as the wrapping may break it at them.
QString Words(QString text) {
    return text.remove(u'\n').remove(u' ');
}

// The verdict with every finding the checker makes, the longest text a verdict has.
QString LongestVerdict() {
    TakeVerdict verdict;
    verdict.lostSeconds = 12.34;
    verdict.noInput = true;
    verdict.clippedRuns = 123;
    verdict.tooQuiet = true;
    verdict.peakDb = -42;
    verdict.startsCutOff = true;
    verdict.endsCutOff = true;
    verdict.noisy = true;
    verdict.noiseFloorDb = -30;
    verdict.lateStartSeconds = 1.25;
    return verdict.Text();
}

// The main window on the X display with the longest texts the program puts on the take line
// and beside it: a workbook deep in folders of long names, whose first row looks like a
// header (so the take line offers to make it one), take names longer than a line, and the
// input the user chose gone, so that the default records and the line says so.
class TakeLineRoomTest : public SoundDialogTest {
protected:
    void SetUp() override {
        if (!OnXDisplay()) {
            GTEST_SKIP() << "the window tests run on an X display: tools/x-server.sh";
        }
        TestSettings().Remove("capture/input");
        TestSettings().Remove("capture/inputDescription");
        ASSERT_NO_FATAL_FAILURE(SoundDialogTest::SetUp());
        const QString chosen =
            QStringLiteral("SineFour40_%1").arg(QCoreApplication::applicationPid());
        ServerModule source({"module-sine-source", "source_name=" + chosen, "rate=44100",
                             "source_properties=device.description=" + chosen});
        ASSERT_TRUE(source.IsLoaded());
        ASSERT_TRUE(WaitFor([&] { return Item(chosen) != nullptr; }));
        Item(chosen)->trigger();
        source.Unload();
        ASSERT_TRUE(WaitFor([&] {
            return dialog->InputMenu().InputLine().contains("the chosen input, is not connected");
        })) << dialog->InputMenu().InputLine().toStdString();

        const QString folder = root.filePath(
            "speech-sessions-of-the-winter/recordings-of-day-one/prompts-of-the-first-session");
        ASSERT_TRUE(QDir().mkpath(folder));
        m_workbook = folder + "/prompts-of-the-first-session-of-the-winter.csv";
        WriteFile(m_workbook, "text,name\n"
                              "one,a-take-name-longer-than-the-line-is-wide-0001\n"
                              "two,a-take-name-longer-than-the-line-is-wide-0002\n");
        ASSERT_TRUE(OpenAndWait(*dialog, m_workbook));
        m_offer = Line().Head();
        ASSERT_TRUE(m_offer.startsWith("第一行像是标题行")) << m_offer.toStdString();
        Click(Session().m_sheets.back().list, 1);
        m_file = Line().Head();
        m_folder = folder + "/prompts-of-the-first-session-of-the-winter/";
        ASSERT_TRUE(Line().toolTip().startsWith(m_file + " — " + m_folder))
            << Line().toolTip().toStdString();
    }
    void TearDown() override {
        SoundDialogTest::TearDown();
        TestSettings().Remove("capture/input");
        TestSettings().Remove("capture/inputDescription");
    }

    CTakeLine& Line() const { return dialog->TakeLine(); }
    QAction* Item(const QString& description) const {
        for (QAction* action : dialog->InputMenu().actions()) {
            if (action->text() == description) {
                return action;
            }
        }
        return nullptr;
    }

    // Every label but the prompt display (which fits its text itself) draws its text within
    // its rectangle and over no other label's; every text of the take line is shown whole, or
    // shortened with "…" and whole in its tooltip.
    void ExpectNothingCutOrDrawnOver(const QStringList& texts) const {
        QList<const QLabel*> labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty() &&
                !qobject_cast<const CPromptDisplay*>(label)) {
                labels << label;
            }
        }
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QRect drawn = DrawnRect(*labels[i]);
            EXPECT_TRUE(labels[i]->contentsRect().contains(drawn))
                << "cut off: " << labels[i]->text().toStdString();
            const QRect placed = drawn.translated(labels[i]->pos());
            for (qsizetype j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(placed.intersects(DrawnRect(*labels[j]).translated(labels[j]->pos())))
                    << "drawn over each other: " << labels[i]->text().toStdString() << " | "
                    << labels[j]->text().toStdString();
            }
        }
        for (const QString& text : texts) {
            EXPECT_TRUE(Words(Line().text()).contains(Words(text)) ||
                        (Line().text().contains("…") && Line().toolTip().contains(text)))
                << text.toStdString() << " is neither whole nor shortened in\n"
                << Line().text().toStdString() << "\nwith the tooltip\n"
                << Line().toolTip().toStdString();
        }
    }

    QString m_workbook;
    QString m_offer;  // the header-row offer, the longest reason
    QString m_file;   // the chosen row's take file
    QString m_folder; // its take folder
};

// One table of what the take line shows with the status beside it, each at the designed size
// (the smallest), one pixel larger, wider, taller and larger both ways; the screenshots go to
// display-shots/.
TEST_F(TakeLineRoomTest, TheLongestTextsAreNeitherCutNorDrawnOverAtAnySize) {
    using std::chrono::milliseconds;
    QElapsedTimer since;
    since.start();
    const QString playing = "previous/" + m_file.chopped(4) + "/12.wav";
    struct Case {
        const char* name;
        QString status;
        std::function<void()> show;
        QStringList texts; // on the take line but the workbook's name and the input
    };
    const Case cases[] = {
        {"file",
         "正在打开 100%",
         [&] { Line().ShowTakeFile(m_file, m_folder, LongestVerdict()); },
         {m_file, m_folder, LongestVerdict()}},
        {"offer", "已停止", [&] { Line().ShowReason(m_offer, m_folder); }, {m_offer, m_folder}},
        {"running",
         "正在录音",
         [&] { Line().ShowRunningTake(m_file, m_folder, since); },
         {m_file, m_folder}},
        {"playing",
         "正在播放",
         [&] { Line().ShowPlaying(playing, milliseconds(3400), [] { return std::nullopt; }); },
         {"playing " + playing}},
    };
    const QSize designed = dialog->minimumSize();
    const QSize sizes[] = {designed, designed + QSize(1, 1), designed + QSize(400, 0),
                           designed + QSize(0, 300), designed + QSize(600, 400)};
    const QStringList always = {QFileInfo(m_workbook).fileName(), dialog->InputMenu().InputLine()};
    for (const Case& c : cases) {
        dialog->ShowStatus(c.status, 0);
        c.show();
        for (const QSize& size : sizes) {
            SCOPED_TRACE(QStringLiteral("%1 at %2×%3")
                             .arg(c.name)
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            dialog->resize(size);
            ASSERT_TRUE(WaitFor([&] { return dialog->size() == size; }));
            KeepShot(dialog->grab().toImage(),
                     QStringLiteral("%1-%2x%3").arg(c.name).arg(size.width()).arg(size.height()));
            ExpectNothingCutOrDrawnOver(c.texts + always);
        }
    }
}

} // namespace
