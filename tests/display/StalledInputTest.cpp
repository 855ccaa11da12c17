// An input that stalls during a take in the real window, from the keys: a message box names
// the take and how much of it was lost.
#include "tests/display/DisplayTest.h"
#include "tests/support/SuspendableSource.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace {

class StalledInputTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        m_hadSource = qEnvironmentVariableIsSet("PULSE_SOURCE");
        m_previousSource = qgetenv("PULSE_SOURCE");
    }
    void TearDown() override {
        if (m_hadSource) {
            qputenv("PULSE_SOURCE", m_previousSource);
        } else {
            qunsetenv("PULSE_SOURCE");
        }
    }

    // The text of the message box window, selected with a triple click on it.
    static QString MessageText(const QString& window) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QRect box = WindowGeometry(window);
        const QPoint text = box.topLeft() + QPoint(80, 15);
        Xdotool({"mousemove", QString::number(text.x()), QString::number(text.y()), "click",
                 "--repeat", "3", "1"});
        QString selected;
        (void)QTest::qWaitFor(
            [&] {
                selected = clipboard->text(QClipboard::Selection);
                return !selected.isEmpty();
            },
            5000);
        return selected;
    }

private:
    bool m_hadSource = false;
    QByteArray m_previousSource;
};

const QString kMessageTitle = QStringLiteral("Sonimer Sample");

// The default input suspended for three and a half seconds of a take, or from before its
// Enter until after the next: once Enter has ended it, one message box names the take and
// how much was lost (and that it is empty, when it is), and the file with the loss holds the
// time between Enter and Enter.
TEST_F(StalledInputTest, ATakeWhoseInputIsSuspendedSaysHowMuchWasLost) {
    const SuspendableSource source;
    ASSERT_TRUE(source.IsLoaded());
    qputenv("PULSE_SOURCE", source.Name().toUtf8());
    Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    const QString take = TakeFolder("day1.xls") + "/3.000000.wav";
    const QString previous = TakeFolder("day1.xls") + "/previous/3.000000/1.wav";

    for (const bool fromTheStart : {false, true}) {
        SCOPED_TRACE(fromTheStart ? "from the start" : "mid-take");
        if (fromTheStart) {
            ASSERT_TRUE(source.Suspend(true));
        }
        PressKeys(fromTheStart ? QStringList{"Return"} : QStringList{"space", "Return"});
        QElapsedTimer timer;
        timer.start();
        if (fromTheStart) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(previous); }, 10000))
                << "no take began";
            QThread::msleep(3000);
        } else {
            ASSERT_TRUE(AwaitSound(take, 0.5)) << "no take began";
            ASSERT_TRUE(source.Suspend(true));
            QThread::msleep(3500);
            ASSERT_TRUE(source.Suspend(false));
            QThread::msleep(1000);
        }
        PressKeys({"Return"});
        const double between = double(timer.elapsed()) / 1000;

        const QString message = Program().AwaitWindow(kMessageTitle);
        ASSERT_FALSE(message.isEmpty()) << "no message box";
        Keep(Screenshot().copy(WindowGeometry(message)), fromTheStart ? "empty" : "mid-take");
        const QString text = MessageText(message);
        const QRegularExpressionMatch said =
            QRegularExpression(
                R"(^3\.000000\.wav: (the take is empty: the sound input delivered )"
                R"(nothing; )?(\d+\.\d\d)[ \x{00A0}]s of sound were lost \(the sound input )"
                R"(stalled, or the take could not keep up with it\)$)")
                .match(text);
        ASSERT_TRUE(said.hasMatch()) << text.toStdString();
        EXPECT_EQ(said.hasCaptured(1), fromTheStart) << text.toStdString();
        const double lost = said.captured(2).toDouble();
        EXPECT_GT(lost, 2.5);
        const QByteArray bytes = AwaitCompleteTake(take);
        const double recorded = double(bytes.size() - 46) / 88200;
        // Each key reaches the program some milliseconds after xdotool sends it.
        EXPECT_NEAR(recorded + lost, between, 0.2) << recorded << " + " << lost;
        PressKeys({"Return"}); // the box's OK
        EXPECT_TRUE(Program().AwaitWindowGone(message));
        ASSERT_TRUE(source.Suspend(false));
    }
    PressKeys({"Escape"});
    EXPECT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();
}

} // namespace
