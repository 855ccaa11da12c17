#include "recording/CPromptListCtrl.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileIdentity.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/ServerModule.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/TestSettings.h"
#include "tests/support/ToneMarks.h"
#include "tests/support/TonePlayer.h"
#include "tests/support/WaitFor.h"
#include "ui/CInputMenu.h"
#include "ui/CTakeLine.h"

#include <QAction>
#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

// What the take line says, what it shows and the whole texts its tooltip holds of what it
// shortens, without its breaks between texts and words.
QString LineWords(const CTakeLine& line) {
    return QString(line.text() + line.toolTip()).remove(u'\n').remove(u' ');
}

// A name of this test process's own, so that tests running side by side never share a source.
QString Own(const QString& what) {
    return QStringLiteral("%1_%2").arg(what).arg(QCoreApplication::applicationPid());
}

// A source of the test's own with a tone only it carries: the monitor of a null sink that a
// tone plays into throughout, or a sine source.
class ToneSource {
public:
    enum class Kind { Monitor, Sine };

    ToneSource(const QString& id, Kind kind, double hz)
        : m_sink(Own(id)), m_name(kind == Kind::Monitor ? m_sink + ".monitor" : m_sink),
          m_label(Own(id + "Tone")),
          m_description(kind == Kind::Monitor ? "Monitor of " + m_label : m_label), m_kind(kind),
          m_hz(hz) {}

    bool Load() {
        const QString description = "device.description=" + m_label;
        if (m_kind == Kind::Sine) {
            m_module = std::make_unique<ServerModule>(QStringList{
                "module-sine-source", "source_name=" + m_sink, "rate=44100",
                QStringLiteral("frequency=%1").arg(m_hz), "source_properties=" + description});
            return m_module->IsLoaded();
        }
        m_module = std::make_unique<ServerModule>(
            QStringList{"module-null-sink", "sink_name=" + m_sink, "rate=44100", "channels=1",
                        "sink_properties=" + description});
        m_player = std::make_unique<TonePlayer>(m_sink, TonePlayer::Streams::Throughout);
        if (!m_module->IsLoaded() || !m_player->Start()) {
            return false;
        }
        m_player->Play(m_hz, 600, 0);
        return AwaitSettledSink(m_sink);
    }
    // As when the device is unplugged.
    void Unload() {
        m_player.reset();
        m_module.reset();
    }

    const QString& Name() const { return m_name; }
    const QString& Description() const { return m_description; }
    double Hz() const { return m_hz; }

private:
    QString m_sink;
    QString m_name;
    QString m_label; // the device's description
    QString m_description;
    Kind m_kind;
    double m_hz;
    std::unique_ptr<ServerModule> m_module;
    std::unique_ptr<TonePlayer> m_player;
};

// The dialog on the private server with three sources of the test's own, no input chosen yet,
// and a text list of prompts whose takes go to the take folder "prompts".
class InputMenuTest : public SoundDialogTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
        for (ToneSource* source : Sources()) {
            ASSERT_TRUE(source->Load()) << source->Name().toStdString();
        }
        TestSettings().Remove("capture/input");
        TestSettings().Remove("capture/inputDescription");
        ASSERT_NO_FATAL_FAILURE(SoundDialogTest::SetUp());
        ASSERT_TRUE(root.isValid());
        WriteFile(root.filePath("prompts.csv"), "one,take01\ntwo,take02\n");
    }
    void TearDown() override {
        SoundDialogTest::TearDown();
        TestSettings().Remove("capture/input");
        TestSettings().Remove("capture/inputDescription");
    }

    std::vector<ToneSource*> Sources() { return {&a, &b, &c}; }
    CInputMenu& Menu() const { return dialog->InputMenu(); }
    QAction* Item(const QString& description) const {
        for (QAction* action : Menu().actions()) {
            if (action->text() == description) {
                return action;
            }
        }
        return nullptr;
    }
    QAction* CheckedItem() const {
        for (QAction* action : Menu().actions()) {
            if (action->isChecked()) {
                return action;
            }
        }
        return nullptr;
    }
    QString TakeLineWords() const { return LineWords(dialog->TakeLine()); }
    bool TakeLineSays(const QString& text) const {
        return TakeLineWords().contains(QString(text).remove(u' '));
    }

    CPromptListCtrl* Open() {
        EXPECT_TRUE(OpenAndWait(*dialog, root.filePath("prompts.csv")));
        return Session().m_sheets.back().list;
    }
    QString Take(const QString& name) const { return root.filePath("prompts/" + name + ".wav"); }
    // Starts the row's take and lets it run until a second of sound is in its file, which
    // the recorder makes a moment after the start (an earlier take of the name is another).
    void StartTake(CPromptListCtrl* list, int row) {
        const QString file = Take(list->GetItemText(row, 1));
        const ino_t earlier = FileIdentity(file);
        Click(list, row);
        Press(list, Qt::Key_Return);
        ASSERT_TRUE(Session().IsRecording());
        ASSERT_TRUE(WaitFor(
            [&] { return FileIdentity(file) != earlier && QFileInfo(file).size() > 46 + 88200; },
            15000))
            << file.toStdString();
    }
    // The amplitude of the tone of hz in the middle of the take.
    static double ToneIn(const QByteArray& take, double hz) {
        const std::vector<std::int16_t> samples = Samples(take);
        return samples.size() < 2 * kToneWindow ? 0
                                                : ToneAmplitude(samples, samples.size() / 2, hz);
    }
    // The take holds the tone of source and none of the other sources'.
    void ExpectToneOf(const QByteArray& take, const ToneSource& source) {
        for (ToneSource* other : Sources()) {
            const double amplitude = ToneIn(take, other->Hz());
            if (other == &source) {
                EXPECT_GT(amplitude, 1000) << source.Name().toStdString();
            } else {
                EXPECT_LT(amplitude, 100) << other->Name().toStdString() << " heard in a take of "
                                          << source.Name().toStdString();
            }
        }
    }

    ToneSource a{"inA", ToneSource::Kind::Monitor, 600};
    ToneSource b{"inB", ToneSource::Kind::Monitor, 900};
    ToneSource c{"inC", ToneSource::Kind::Sine, 1200};
};

// The default comes first and is chosen while nothing else is; the test's sine source is among
// the inputs above the separator, its two monitors below it; no two items read the same. Each
// take records from the input chosen for it.
TEST_F(InputMenuTest, ListsTheDefaultFirstMonitorsLastAndRecordsFromTheChosenInput) {
    const QList<QAction*> items = Menu().actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(CheckedItem(), items.first());
    EXPECT_EQ(Session().m_recorder.Input(), "");
    EXPECT_TRUE(TakeLineSays("Input: " + items.first()->text())) << TakeLineWords().toStdString();
    const qsizetype separator = std::find_if(items.begin(), items.end(),
                                             [](QAction* item) { return item->isSeparator(); }) -
                                items.begin();
    for (ToneSource* source : Sources()) {
        ASSERT_NE(Item(source->Description()), nullptr) << source->Description().toStdString();
    }
    // The private server's monitors share one description: each item still names its source.
    QStringList texts;
    for (QAction* item : items) {
        if (!item->isSeparator()) {
            texts << item->text();
        }
    }
    EXPECT_EQ(texts.removeDuplicates(), 0) << texts.join(" | ").toStdString();
    EXPECT_LT(items.indexOf(Item(c.Description())), separator);
    EXPECT_GT(items.indexOf(Item(a.Description())), separator);
    EXPECT_GT(items.indexOf(Item(b.Description())), separator);

    CPromptListCtrl* list = Open();
    for (ToneSource* source : {&b, &c, &a}) {
        Item(source->Description())->trigger();
        EXPECT_EQ(CheckedItem(), Item(source->Description()));
        EXPECT_TRUE(TakeLineSays("Input: " + source->Description()))
            << TakeLineWords().toStdString();
        ASSERT_NO_FATAL_FAILURE(StartTake(list, 0));
        Press(list, Qt::Key_Return);
        ExpectToneOf(AwaitCompleteTake(Take("take01")), *source);
    }
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
}

// The running take keeps its input; the next take records from the one chosen meanwhile.
TEST_F(InputMenuTest, AChoiceWhileATakeRunsHoldsFromTheNextTake) {
    CPromptListCtrl* list = Open();
    Item(a.Description())->trigger();
    ASSERT_NO_FATAL_FAILURE(StartTake(list, 0));
    Item(b.Description())->trigger();
    const QString file = Take("take01");
    const qint64 size = QFileInfo(file).size();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).size() > size + 88200; }, 15000));
    Press(list, Qt::Key_Return);
    const QByteArray first = AwaitCompleteTake(file);
    ExpectToneOf(first, a);
    // The last second of it too, recorded after the choice.
    const std::vector<std::int16_t> samples = Samples(first);
    EXPECT_GT(ToneAmplitude(samples, samples.size() - 2 * kToneWindow, a.Hz()), 1000);
    EXPECT_LT(ToneAmplitude(samples, samples.size() - 2 * kToneWindow, b.Hz()), 100);

    ASSERT_NO_FATAL_FAILURE(StartTake(list, 1));
    Press(list, Qt::Key_Return);
    ExpectToneOf(AwaitCompleteTake(Take("take02")), b);
}

// The choice is kept by the source's name: a new window takes it up; while the source is gone
// the default records and the take line says which input is missing, at start-up as while
// running; once it is back, it is listed and recorded from again.
TEST_F(InputMenuTest, TheChoiceIsRememberedAndFallsBackToTheDefaultWhileItsSourceIsGone) {
    Item(c.Description())->trigger();
    dialog.reset();
    ASSERT_NO_FATAL_FAILURE(ShowDialog());
    ASSERT_EQ(CheckedItem(), Item(c.Description())) << "a new window forgot the choice";
    EXPECT_NE(Session().m_recorder.Input(), "");

    c.Unload();
    ASSERT_TRUE(WaitFor([&] { return Item(c.Description()) == nullptr; }))
        << "the unplugged source is still listed";
    const QString missing =
        QStringLiteral("Input: %1, the chosen input, is not connected; recording from %2")
            .arg(c.Description(), Menu().actions().first()->text().replace("&&", "&"));
    EXPECT_EQ(Session().m_recorder.Input(), "");
    EXPECT_EQ(CheckedItem(), Menu().actions().first());
    EXPECT_TRUE(TakeLineSays(missing)) << TakeLineWords().toStdString();

    dialog.reset();
    ASSERT_NO_FATAL_FAILURE(ShowDialog());
    EXPECT_EQ(Session().m_recorder.Input(), "");
    EXPECT_TRUE(TakeLineSays(missing)) << TakeLineWords().toStdString();
    CPromptListCtrl* list = Open();
    ASSERT_NO_FATAL_FAILURE(StartTake(list, 0));
    Press(list, Qt::Key_Return);
    const QByteArray fallback = AwaitCompleteTake(Take("take01"));
    EXPECT_NEAR(Analyse(Samples(fallback)).hz, SineHz(), 5) << "not the default input";

    ASSERT_TRUE(c.Load());
    ASSERT_TRUE(WaitFor([&] { return Item(c.Description()) != nullptr; }))
        << "a source loaded while the window runs is not listed";
    EXPECT_EQ(CheckedItem(), Item(c.Description()));
    EXPECT_TRUE(TakeLineSays("Input: " + c.Description())) << TakeLineWords().toStdString();
    ASSERT_NO_FATAL_FAILURE(StartTake(list, 1));
    Press(list, Qt::Key_Return);
    ExpectToneOf(AwaitCompleteTake(Take("take02")), c);
}

// The take line's input follows a sound server of the test's own that goes away and comes
// back: it says no server is running while it is away, and names the input again once it is
// back, both while nothing runs and when the next take starts.
class InputLineServerTest : public SoundDialogTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoundDialogTest::SetUp());
        ASSERT_TRUE(m_server.Start());
        dialog.reset(); // a window that meets the new server first
        ASSERT_NO_FATAL_FAILURE(ShowDialog());
        WriteFile(root.filePath("prompts.csv"), "one,take01\ntwo,take02\n");
        ASSERT_TRUE(OpenAndWait(*dialog, root.filePath("prompts.csv")));
        Click(Session().m_sheets.back().list, 0);
    }
    void TearDown() override {
        SoundDialogTest::TearDown();
        m_server.Stop();
    }

    bool LineSays(const QString& text) const {
        return LineWords(dialog->TakeLine()).contains(QString(text).remove(u' '));
    }

    SoundServerEnvironment m_keep;
    OwnSoundServer m_server{root.filePath("server")};
};

TEST_F(InputLineServerTest, TheInputLineFollowsTheServerGoingAwayAndComingBack) {
    const QString input = dialog->InputMenu().InputLine();
    ASSERT_TRUE(input.startsWith("Input: Monitor of ")) << input.toStdString();
    ASSERT_TRUE(LineSays(input)) << dialog->TakeLine().text().toStdString();
    const QString none = "Input: no sound server is running";
    CPromptListCtrl* list = Session().m_sheets.back().list;
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "the next take starts" : "nothing runs");
        m_server.Stop();
        ASSERT_TRUE(WaitFor([&] { return LineSays(none); }))
            << dialog->TakeLine().text().toStdString();
        ASSERT_TRUE(m_server.Start());
        if (take) {
            Press(list, Qt::Key_Return);
            ASSERT_TRUE(Session().IsRecording()) << messages.Texts().join('\n').toStdString();
        }
        EXPECT_TRUE(WaitFor([&] { return LineSays(input) && !LineSays(none); }))
            << dialog->TakeLine().text().toStdString();
    }
    Press(list, Qt::Key_Return);
    AwaitCompleteTake(root.filePath("prompts/take01.wav"));
}

} // namespace
