// The main dialog in a window larger than its template: the list and the monitor grow, the
// prompt takes the space below, the controls on the right keep to the right edge.
#include "RecordDlgFixture.h"

#include "recording/CPromptListCtrl.h"
#include "tests/support/TypedSheet.h"
#include "ui/CPromptDisplay.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>

#include <map>

namespace {

const QSize kDesigned(1005, 730);

class GrowingLayoutTest : public RecordDlgTest {
protected:
    void SetUp() override {
        RecordDlgTest::SetUp();
        for (QWidget* control : Controls()) {
            m_designed[control] = control->geometry();
        }
    }

    // The dialog's visible controls.
    QList<QWidget*> Controls() const {
        QList<QWidget*> controls;
        for (QWidget* child : Dialog().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                controls.append(child);
            }
        }
        return controls;
    }

    void Resize(QSize size) {
        Dialog().resize(size);
        QTRY_COMPARE(Dialog().size(), size.expandedTo(kDesigned));
    }

    QWidget* Item(int id) const { return Dialog().GetDlgItem(id); }
    QRect Designed(int id) const { return m_designed.at(Item(id)); }

    // A sheet of prompts, names and a third column, added and shown as an import does.
    CPromptListCtrl* AddPromptSheet() {
        std::vector<TypedCell> cells;
        for (int row = 0; row < 12; ++row) {
            cells.push_back({row, 0, QString("今天天气很好，第%1句").arg(row + 1)});
            cells.push_back({row, 1, QString("utt_%1").arg(row + 1, 4, 10, QChar('0'))});
            cells.push_back({row, 2, "note"});
        }
        CPromptListCtrl* list = Dialog().AddSheet(TypedSheet("Sheet1", 12, 3, "/takes/a", cells));
        Tabs().LayoutPages();
        return list;
    }

    std::map<QWidget*, QRect> m_designed;
};

struct SizeCase {
    QSize requested;
    QSize gained; // over the designed size; a smaller request gets the designed size
};

const SizeCase kSizes[] = {
    {{1005, 730}, {0, 0}},    {{1580, 960}, {575, 230}},  {{1300, 730}, {295, 0}},
    {{1005, 1100}, {0, 370}}, {{1920, 1080}, {915, 350}}, {{800, 600}, {0, 0}},
    {{1600, 700}, {595, 0}},
};

TEST_F(GrowingLayoutTest, TheListAndMonitorGrowThePromptTakesTheRestAndNothingOverlaps) {
    const QRect tab0 = Designed(CRecordDlg::IDC_TAB_SHEETS);
    const QRect monitor0 = Designed(CRecordDlg::IDC_MONITOR);
    const QRect prompt0 = Designed(CRecordDlg::IDC_PROMPT);
    for (const SizeCase& c : kSizes) {
        Resize(c.requested);
        const QSize client = Dialog().size();
        const int dx = c.gained.width();
        const int dy = c.gained.height();
        const std::string name =
            std::to_string(client.width()) + "x" + std::to_string(client.height());
        const QRect tab = Item(CRecordDlg::IDC_TAB_SHEETS)->geometry();
        const QRect monitor = Item(CRecordDlg::IDC_MONITOR)->geometry();
        const QRect prompt = Item(CRecordDlg::IDC_PROMPT)->geometry();

        // The list and the monitor share the gained width by their designed widths, and both
        // grow down by the same share of the gained height.
        const int tabGain = tab.width() - tab0.width();
        const int monitorGain = monitor.width() - monitor0.width();
        EXPECT_EQ(tab.topLeft(), tab0.topLeft()) << name;
        EXPECT_EQ(tabGain + monitorGain, dx) << name;
        EXPECT_LE(std::abs(tabGain * monitor0.width() - monitorGain * tab0.width()),
                  tab0.width() + monitor0.width())
            << name;
        EXPECT_EQ(monitor.left() - tab.right(), monitor0.left() - tab0.right()) << name;
        EXPECT_EQ(monitor.top(), monitor0.top()) << name;
        const int upperGain = tab.height() - tab0.height();
        EXPECT_EQ(monitor.height() - monitor0.height(), upperGain) << name;

        // The prompt: below them as designed, as wide as the window lets it, the rest of the
        // height.
        const int promptGain = prompt.height() - prompt0.height();
        EXPECT_EQ(prompt.top() - tab.bottom(), prompt0.top() - tab0.bottom()) << name;
        EXPECT_EQ(prompt.left(), prompt0.left()) << name;
        EXPECT_EQ(prompt.width() - prompt0.width(), dx) << name;
        EXPECT_EQ(upperGain + promptGain, dy) << name;
        EXPECT_LE(std::abs(upperGain * prompt0.height() - promptGain * tab0.height()),
                  tab0.height() + prompt0.height())
            << name;

        // The controls on the right keep their distance to the right edge; the take line
        // grows down with the prompt, so its lines have the room the window gives.
        for (const int id :
             {CRecordDlg::IDC_OPEN_FILE, CRecordDlg::IDC_STATUS_CAPTION, CRecordDlg::IDC_STATUS,
              CRecordDlg::IDC_TAKE_LINE, CRecordDlg::IDC_LEVEL, CRecordDlg::IDC_LEVEL_INFINITY}) {
            EXPECT_EQ(client.width() - Item(id)->geometry().right(),
                      kDesigned.width() - Designed(id).right())
                << name << " control " << id;
            EXPECT_EQ(Item(id)->width(), Designed(id).width()) << name << " control " << id;
        }
        const QRect takeLine = Item(CRecordDlg::IDC_TAKE_LINE)->geometry();
        EXPECT_EQ(takeLine.top() - prompt.top(),
                  Designed(CRecordDlg::IDC_TAKE_LINE).top() - prompt0.top())
            << name;
        EXPECT_EQ(takeLine.height() - Designed(CRecordDlg::IDC_TAKE_LINE).height(), promptGain)
            << name;

        // Controls that lay apart at the designed size still do, all inside the window.
        const QList<QWidget*> controls = Controls();
        for (QWidget* a : controls) {
            EXPECT_TRUE(Dialog().rect().contains(a->geometry()))
                << name << " " << a->metaObject()->className();
            for (QWidget* b : controls) {
                if (a < b && !m_designed.at(a).intersects(m_designed.at(b))) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << name << ": " << a->metaObject()->className() << " "
                        << b->metaObject()->className();
                }
            }
        }
    }
}

// The level labels follow the monitor's level lines: beside its right edge, at their height
// from the centre line it draws them about.
TEST_F(GrowingLayoutTest, TheLevelLabelsKeepBesideTheMonitorsLevelLines) {
    const QRect monitor0 = Designed(CRecordDlg::IDC_MONITOR);
    std::map<QLabel*, QRect> labels;
    for (auto [control, designed] : m_designed) {
        if (designed.left() == 950) {
            labels[static_cast<QLabel*>(control)] = designed;
        }
    }
    ASSERT_EQ(labels.size(), 9u);
    for (const SizeCase& c : kSizes) {
        Resize(c.requested);
        const QRect monitor = Item(CRecordDlg::IDC_MONITOR)->geometry();
        for (auto [label, designed] : labels) {
            const QRect now = label->geometry();
            EXPECT_EQ(now.left() - monitor.right(), designed.left() - monitor0.right());
            EXPECT_EQ(now.top() - (monitor.top() + monitor.height() / 2),
                      designed.top() - (monitor0.top() + monitor0.height() / 2))
                << label->text().toStdString();
        }
    }
}

// Column 0 takes what the list gains, the other columns keep 150, the header stays hidden;
// a sheet added to a window already large gets the same.
TEST_F(GrowingLayoutTest, ThePromptColumnTakesTheWidthTheListGains) {
    CPromptListCtrl* before = AddPromptSheet();
    ASSERT_NE(before, nullptr);
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(before->columnWidth(column), 150);
    }
    Resize({1580, 960});
    CPromptListCtrl* after = AddPromptSheet();
    ASSERT_NE(after, nullptr);
    const int gained = Tabs().width() - Designed(CRecordDlg::IDC_TAB_SHEETS).width();
    ASSERT_GT(gained, 0);
    for (CPromptListCtrl* list : {before, after}) {
        EXPECT_EQ(list->geometry(), Tabs().DisplayRect());
        EXPECT_EQ(list->columnWidth(0), 150 + gained);
        EXPECT_EQ(list->columnWidth(1), 150);
        EXPECT_EQ(list->columnWidth(2), 150);
        EXPECT_FALSE(list->horizontalHeader()->isVisible());
    }
    Resize(kDesigned);
    EXPECT_EQ(before->columnWidth(0), 150);
    EXPECT_EQ(after->columnWidth(0), 150);
}

// A prompt too long for the designed display is drawn larger once the display is larger,
// never above the specified font; a short one has the specified font at every size.
TEST_F(GrowingLayoutTest, ThePromptFontGrowsWithTheDisplayUpToItsOwnSize) {
    auto* prompt = static_cast<CPromptDisplay*>(Item(CRecordDlg::IDC_PROMPT));
    const int specified = QFontInfo(prompt->font()).pixelSize();
    const QString longPrompt = QString("今天天气很好，我们一起去公园散步。").repeated(3);
    Dialog().SetDlgItemText(CRecordDlg::IDC_PROMPT, longPrompt);
    const int designedSize = prompt->DrawnFont().pixelSize();
    ASSERT_LT(designedSize, specified);
    Resize({1580, 960});
    const int enlargedSize = prompt->DrawnFont().pixelSize();
    EXPECT_GT(enlargedSize, designedSize);
    EXPECT_LE(enlargedSize, specified);
    EXPECT_FALSE(prompt->IsCut());
    Dialog().SetDlgItemText(CRecordDlg::IDC_PROMPT, "今天天气很好");
    EXPECT_EQ(QFontInfo(prompt->DrawnFont()).pixelSize(), specified);
}

// Writes the enlarged dialog with a sheet and a prompt, for a look at the layout.
TEST_F(GrowingLayoutTest, WritesAPictureOfTheEnlargedDialog) {
    CPromptListCtrl* list = AddPromptSheet();
    ASSERT_NE(list, nullptr);
    Resize({1580, 960});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(TextOf(CRecordDlg::IDC_PROMPT), list->GetItemText(2, 0));
    Dialog().ShowTakeFile("utt_0003.wav", "/takes/a", {});
    const QString folder = SONIMER_BINARY_DIR "/tests/ui";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/RecordDlgEnlarged.png";
    EXPECT_TRUE(Dialog().grab().save(path)) << path.toStdString();
    // Rows that the enlarged list shows whole, each as high as at the designed size.
    EXPECT_GT(list->viewport()->height() / list->rowHeight(0), 6);
}

} // namespace
