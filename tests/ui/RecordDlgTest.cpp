/*
 * Drives the main dialog as a user would and compares what it shows: positions, texts, fonts,
 * focus and the pixels of grabbed images. The fixture gives each test a fresh dialog that has been
 * exposed and has its status font, because several expectations hold only after the first paint.
 * Tests that change state step by step rely on their order, each step starting from what the one
 * before left. The last test also saves a picture of the whole dialog in the build folder and then
 * counts ink in that same picture.
 */
#include "RecordDlgFixture.h"

#include "tests/support/WaitFor.h"
#include "ui/CTakeLine.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// One control's expected state. The rectangle is relative to the control's parent, and a null text
// means the text is not compared, whereas "" demands an empty one.
struct ControlCase {
    int id;
    QRect rect;
    bool visible;
    const char* text;
};

// Reads labels and buttons only. Other widgets give an empty string, so a case that expects words
// from another kind of control needs a branch here.
QString ControlText(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

TEST_F(RecordDlgTest, ControlsSitAtTheirTemplatePixelsWithTheirRunTimeTexts) {
    // The status is as tall as its text, and the take line runs from below it (569 at the
    // least) to above the key hint.
    const int status = Dialog().GetDlgItem(1021)->heightForWidth(137);
    // The status starts at y 530, so a text 60 pixels high pushes the take line down to 590 and
    // leaves it 125 high, while one 35 high ends at 565 and the minimum of 569 holds. The bottom
    // edge stays at 715 either way.
    const int line = std::max(569, 530 + status);
    const ControlCase cases[] = {
        {1001, {11, 11, 488, 322}, true, nullptr},
        {1011, {41, 340, 774, 379}, true, ""},
        {1012, {869, 421, 78, 23}, true, "打开文件"},
        {1018, {816, 369, 78, 16}, false, "连续录音"},
        {1019, {899, 372, 78, 16}, false, "选择录音"},
        {1020, {849, 473, 129, 49}, true, "录音状态:"},
        {1021, {849, 530, 137, status}, true, "已停止"},
        {1024, {822, line, 177, 715 - line}, true, nullptr},
        {1022, {860, 629, 75, 23}, false, "Button1"},
        {1023, {507, 33, 434, 301}, true, nullptr},
        {1027, {950, 179, 32, 13}, true, "-\u221E"},
        {1028, {849, 11, 129, 20}, true, ""},
    };
    EXPECT_EQ(Dialog().size(), QSize(1005, 730));
    EXPECT_EQ(Dialog().windowTitle(), "Qirun录音");
    for (const ControlCase& c : cases) {
        QWidget* control = Dialog().GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->geometry(), c.rect) << c.id;
        EXPECT_EQ(control->isVisible(), c.visible) << c.id;
        if (c.text != nullptr) {
            EXPECT_EQ(ControlText(control), QString::fromUtf8(c.text)) << c.id;
        }
    }
    // With no workbook open the take line names only the input, wrapped for the take line's
    // own font, which the first paint gives it.
    EXPECT_TRUE(Dialog().TakeLine().text().startsWith("Input: "))
        << Dialog().TakeLine().text().toStdString();
    // The widths below are measured with this font, so they mean nothing unless the take line
    // really uses it.
    ASSERT_EQ(Dialog().TakeLine().font(), Dialog().m_fontTakeLine);
    const QFontMetrics metrics(Dialog().m_fontTakeLine);
    // The wrapping is stored in the text itself as newlines, so each piece can be measured as one
    // drawn line.
    for (const QString& line : Dialog().TakeLine().text().split(u'\n')) {
        EXPECT_LE(metrics.horizontalAdvance(line), Dialog().TakeLine().contentsRect().width())
            << line.toStdString();
    }
}

TEST_F(RecordDlgTest, LevelLabelsReadFromTopToBottomBesideTheMonitor) {
    QList<QLabel*> labels;
    // The scale's labels are recognised by their shared left edge alone; moving the column means
    // changing this number too.
    for (QLabel* label : Dialog().findChildren<QLabel*>()) {
        if (label->x() == 950) {
            labels.append(label);
        }
    }
    // findChildren does not return the labels by position, so they are put in order by height
    // before the texts are compared. The scale mirrors around its middle, silence, with full scale
    // at both ends.
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList texts;
    for (QLabel* label : labels) {
        texts.append(label->text());
    }
    EXPECT_EQ(texts, QStringList({"0", "-6", "-12", "-18", "-\u221E", "-18", "-12", "-6", "0"}));
}

// How many pixels of the control show exactly colour.
int PixelsOf(QWidget* control, QRgb colour) {
    // grab renders the control on the spot, so no wait for a repaint is needed. The fixed format
    // makes each pixel comparable with a qRgb value. Blended edge pixels of smoothed text match
    // neither colour, so callers ask for a modest minimum rather than an exact count.
    const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == colour;
        }
    }
    return count;
}

TEST_F(RecordDlgTest, TheStatusLineShowsItsTextInTheColourStoredBeforeIt) {
    QWidget* status = Dialog().GetDlgItem(CRecordDlg::IDC_STATUS);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_GT(PixelsOf(status, black), 50) << "black from the first paint";
    EXPECT_EQ(PixelsOf(status, red), 0);

    struct Step {
        unsigned colour;
        const char* text;
        QRgb shown, absent;
    };
    // The stored colour keeps red in its low byte, so 255 is red here, though the same number read
    // as a QRgb would be blue. The steps go from the initial black to red and back, so the colour
    // to be shown is absent at the start of each.
    const Step steps[] = {{255, "正在录音", red, black}, {0, "已停止", black, red}};
    for (const Step& step : steps) {
        Dialog().SetStatusColor(step.colour);
        EXPECT_EQ(PixelsOf(status, step.shown), 0) << "nothing changes before the text is set";
        Dialog().SetDlgItemText(CRecordDlg::IDC_STATUS, QString::fromUtf8(step.text));
        // A repaint of the whole dialog keeps the colour.
        Dialog().repaint();
        EXPECT_EQ(static_cast<QLabel*>(status)->text(), QString::fromUtf8(step.text));
        EXPECT_GT(PixelsOf(status, step.shown), 50) << step.text;
        EXPECT_EQ(PixelsOf(status, step.absent), 0) << step.text;
    }
}

TEST_F(RecordDlgTest, FontsHaveTheRequestedCellHeights) {
    // The cell height covers ascent and descent and is about 1.12 times the pixel size in this
    // font: 107 pixels give a cell of about 120. Rounding to whole pixels accounts for the
    // tolerance of 1.
    struct Case {
        const char* name;
        QFont font;
        int cellHeight;
        int pixelSize; // for Liberation Sans, which "Arial" resolves to
        bool bold;
    };
    const Case cases[] = {
        {"list", Dialog().m_fontList, 50, 45, false},
        {"prompt", Dialog().GetDlgItem(CRecordDlg::IDC_PROMPT)->font(), 120, 107, false},
        {"status caption", Dialog().GetDlgItem(CRecordDlg::IDC_STATUS_CAPTION)->font(), 30, 27,
         true},
        {"status", Dialog().GetDlgItem(CRecordDlg::IDC_STATUS)->font(), 30, 27, true},
    };
    for (const Case& c : cases) {
        // QFontInfo tells which font was really matched, whereas the QFont itself would only
        // repeat the requested name.
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family(), "Liberation Sans") << c.name;
        EXPECT_EQ(info.pixelSize(), c.pixelSize) << c.name;
        EXPECT_EQ(info.bold(), c.bold) << c.name;
        EXPECT_NEAR(QFontMetrics(c.font).height(), c.cellHeight, 1) << c.name;
    }
}

TEST_F(RecordDlgTest, EnterClicksOnlyTheFocusedOpenButtonAndNeverClosesTheDialog) {
    auto* open = static_cast<QPushButton*>(Dialog().GetDlgItem(CRecordDlg::IDC_OPEN_FILE));
    int clicks = 0;
    QObject::connect(open, &QPushButton::clicked, [&clicks] { ++clicks; });
    // The button's work opens a modal box of its own; close whatever it opens.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    // A modal box that runs its own event loop would keep keyClick from returning; the timer still
    // fires in that loop and closes the box.
    closer.start(10);
    EXPECT_EQ(QApplication::focusWidget(), open) << "the first tab stop has the focus";

    struct Case {
        QWidget* focus;
        Qt::Key key;
        int clicks;
    };
    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys,
    // so both are tried on each widget.
    const Case cases[] = {
        {open, Qt::Key_Return, 1},
        {open, Qt::Key_Enter, 1},
        {&Tabs(), Qt::Key_Return, 0},
        {&Tabs(), Qt::Key_Enter, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        // The box the button opened took the activation; give it back to the dialog.
        Dialog().activateWindow();
        // Keyboard focus only takes effect in the active window, so setting it earlier would leave
        // focusWidget pointing elsewhere.
        QTRY_VERIFY(Dialog().isActiveWindow());
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(c.focus, c.key);
        EXPECT_EQ(clicks, c.clicks) << c.focus->metaObject()->className() << " " << c.key;
        EXPECT_TRUE(Dialog().isVisible());
    }

    // This comes last because Escape, unlike Enter, does hide the dialog.
    QTest::keyClick(&Tabs(), Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
}

TEST_F(RecordDlgTest, TheHiddenRadiosSetTheRecordingMode) {
    EXPECT_EQ(Session().m_mode, RecordMode::Continuous);
    struct Case {
        int id;
        int mode;
        RecordMode recordMode;
    };
    // Continuous is already the mode at the start, so Select is clicked first; that way each click
    // has a change to make. click() works on these buttons even though they are hidden.
    const Case cases[] = {{CRecordDlg::IDC_RADIO_SELECT, 1, RecordMode::Select},
                          {CRecordDlg::IDC_RADIO_CONTINUOUS, 0, RecordMode::Continuous}};
    for (const Case& c : cases) {
        static_cast<QAbstractButton*>(Dialog().GetDlgItem(c.id))->click();
        EXPECT_EQ(Dialog().m_nMode, c.mode) << c.id;
        EXPECT_EQ(Session().m_mode, c.recordMode) << c.id;
    }
}

// Writes the whole dialog, with a trace on the monitor, for a look at the layout.
TEST_F(RecordDlgTest, WritesAPictureOfTheDialogWithATrace) {
    short buffer[1000];
    Dialog().RestartMonitor();
    for (int b = 0; b < 60; ++b) {
        for (int i = 0; i < 1000; ++i) {
            // The sample index runs on across blocks, so the wave has no jump at a block's edge.
            // One cycle takes about 100 samples, the slow factor swells and fades over the 60000
            // samples, and the peak of 20000 fits a short.
            buffer[i] = static_cast<short>(20000 * std::sin((b * 1000 + i) * 0.0627) *
                                           std::sin((b * 1000 + i) * 0.0001));
        }
        Dialog().DrawSamples(buffer, 1000);
    }
    // A prompt too long for the specified font, drawn smaller to fit.
    Dialog().SetDlgItemText(CRecordDlg::IDC_PROMPT,
                            "How much wood would a woodchuck chuck if a woodchuck could chuck "
                            "wood? 今天天气很好，我们一起去公园散步。");
    Dialog().TakeLine().ShowTakeFile("utt_0001.wav", "/data/prompts/day1", "starts cut off");
    // The level appears some time after the samples are fed, so grabbing at once could catch an
    // empty meter.
    ASSERT_TRUE(WaitFor([&] { return !Dialog().m_levelMeter.text().isEmpty(); }))
        << "the level meter never showed the level";
    const QImage picture = Dialog().grab().toImage();
    const QString folder = SONIMER_BINARY_DIR "/tests/ui";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/RecordDlg.png";
    EXPECT_TRUE(picture.save(path)) << path.toStdString();

    // What the picture holds: the green trace inside the monitor, ink of the prompt inside the
    // prompt display, the level beside the scale, and the take line's three lines.
    const auto countIn = [&](QWidget* control, auto isInk) {
        // The control's geometry serves directly as picture coordinates, which holds for direct
        // children of the dialog. QRect's bottom and right are the last pixels inside, hence the
        // <= in the loops: a top of 33 and a height of 301 end at 333.
        const QRect area = control->geometry();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += isInk(picture.pixelColor(x, y));
            }
        }
        return count;
    };
    // Both tests take a range of colours rather than an exact one, so ink that is slightly blended
    // at its edges still counts.
    const auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
    const auto dark = [](QColor c) { return c.lightness() < 80; };
    EXPECT_GT(countIn(Dialog().GetDlgItem(CRecordDlg::IDC_MONITOR), green), 1000);
    EXPECT_EQ(countIn(Dialog().GetDlgItem(CRecordDlg::IDC_PROMPT), green), 0);
    EXPECT_GT(countIn(Dialog().GetDlgItem(CRecordDlg::IDC_PROMPT), dark), 5000);
    EXPECT_GT(countIn(Dialog().GetDlgItem(CRecordDlg::IDC_LEVEL), dark), 20);
    const QStringList lines = Dialog().TakeLine().text().split(u'\n');
    // The input's name may wrap over several lines, so the note is looked up as the last line and
    // not by a fixed index. The name, the folder and the start of the input keep the first three
    // places.
    ASSERT_GE(lines.size(), 4) << Dialog().TakeLine().text().toStdString();
    EXPECT_EQ(lines.first(), "utt_0001.wav");
    EXPECT_EQ(lines[1], "/data/prompts/day1/");
    EXPECT_TRUE(lines[2].startsWith("Input: ")) << lines[2].toStdString();
    EXPECT_EQ(lines.last(), "starts cut off");
}

} // namespace
