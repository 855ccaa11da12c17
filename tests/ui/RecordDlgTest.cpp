#include "RecordDlgFixture.h"

#include "ui/MonitorGlobals.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

struct ControlCase {
    int id;
    QRect rect;
    bool visible;
    const char* text;
};

QString TextOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

TEST_F(RecordDlgTest, ControlsSitAtTheirTemplatePixelsWithTheirRunTimeTexts) {
    const ControlCase cases[] = {
        {1001, {11, 11, 488, 322}, true, nullptr},
        {1011, {41, 340, 774, 379}, true, ""},
        {1012, {869, 421, 78, 23}, true, "打开文件"},
        {1018, {816, 369, 78, 16}, false, "连续录音"},
        {1019, {899, 372, 78, 16}, false, "选择录音"},
        {1020, {849, 473, 129, 49}, true, "录音状态:"},
        {1021, {849, 530, 137, 85}, true, "已停止"},
        {1022, {860, 629, 75, 23}, false, "Button1"},
        {1023, {507, 33, 434, 301}, true, nullptr},
        {1027, {950, 179, 32, 13}, true, "-\u221E"},
    };
    EXPECT_EQ(Dlg().size(), QSize(1005, 730));
    EXPECT_EQ(Dlg().windowTitle(), "Qirun录音");
    for (const ControlCase& c : cases) {
        QWidget* control = Dlg().GetDlgItem(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->geometry(), c.rect) << c.id;
        EXPECT_EQ(control->isVisible(), c.visible) << c.id;
        if (c.text != nullptr) {
            EXPECT_EQ(TextOf(control), QString::fromUtf8(c.text)) << c.id;
        }
    }
}

TEST_F(RecordDlgTest, LevelLabelsReadFromTopToBottomBesideTheMonitor) {
    QList<QLabel*> labels;
    for (QLabel* label : Dlg().findChildren<QLabel*>()) {
        if (label->x() == 950) {
            labels.append(label);
        }
    }
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList texts;
    for (QLabel* label : labels) {
        texts.append(label->text());
    }
    EXPECT_EQ(texts, QStringList({"0", "-6", "-12", "-18", "-\u221E", "-18", "-12", "-6", "0"}));
}

// Writes the whole dialog, with a trace on the monitor, for a look at the layout.
TEST_F(RecordDlgTest, WritesAPictureOfTheDialogWithATrace) {
    short buffer[1000];
    Dlg().RestartMonitor();
    for (int b = 0; b < 60; ++b) {
        for (int i = 0; i < 1000; ++i) {
            buffer[i] = static_cast<short>(20000 * std::sin((b * 1000 + i) * 0.0627) *
                                           std::sin((b * 1000 + i) * 0.0001));
        }
        Dlg().DrawSamples(buffer, 1000);
    }
    Dlg().SetDlgItemText(CRecordDlg::IDC_PROMPT, "你好世界 Hello");
    QTest::qWait(50);
    const QString folder = SONIMER_BINARY_DIR "/tests/ui";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/RecordDlg.png";
    EXPECT_TRUE(Dlg().grab().save(path)) << path.toStdString();
}

} // namespace
