#include "RecordDlgFixture.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/TestSettings.h"

#include "app/CRecordApp.h"
#include "recording/CPromptListCtrl.h"
#include "tests/support/CollectedMessages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeaderRowWorkbook.h"
#include "tests/support/LargeWorkbooks.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowMenu.h"
#include "tests/support/WrittenTake.h"
#include "ui/CAboutDlg.h"
#include "ui/CTakeLine.h"

#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

// Calls act on the first widget that find returns, polling while a modal loop runs.
void WhenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        if (QWidget* widget = find()) {
            timer->deleteLater();
            timer->stop();
            act(widget);
        }
    });
    timer->start(10);
}

void ChooseFromPopup(const QString& text) {
    WhenShown([] { return QApplication::activePopupWidget(); },
              [text](QWidget* popup) {
                  auto* menu = qobject_cast<QMenu*>(popup);
                  ASSERT_NE(menu, nullptr);
                  for (QAction* action : menu->actions()) {
                      if (action->text() == text) {
                          QTest::mouseClick(menu, Qt::LeftButton, {},
                                            menu->actionGeometry(action).center());
                          return;
                      }
                  }
                  FAIL() << "no item " << text.toStdString();
              });
}

// A point of the dialog where no control lies.
const QPoint kFreeArea(990, 700);

// A right click as the window system delivers it, so that it opens context menus.
void RightClick(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::RightButton, {},
                      widget->mapTo(widget->window(), pos));
}

TEST_F(RecordDlgTest, ARightClickOnTheFreeAreaOpensTheWindowMenuWithTheAboutItem) {
    QStringList items;
    WhenShown([] { return QApplication::activePopupWidget(); },
              [&items](QWidget* popup) {
                  for (QAction* action : popup->actions()) {
                      items.append(action->isSeparator() ? "-" : action->text());
                  }
                  popup->close();
              });
    RightClick(&Dialog(), kFreeArea);
    EXPECT_EQ(items, QStringList({"&Restore",
                                  "Mi&nimize",
                                  "Ma&ximize",
                                  "-",
                                  "&Close\tAlt+F4",
                                  "-",
                                  "&Play the take\tSpace",
                                  "Play the &earlier take\tShift+Space",
                                  "&Next row to do\tN",
                                  "Pre&vious row to do\tShift+N",
                                  "Res&tore the earlier take",
                                  "-",
                                  "&Speaker\u2026",
                                  "&Input",
                                  "Keep the &half second before each Enter",
                                  "&Go on at each pause",
                                  "Pa&use before going on: 0.8 s\u2026",
                                  "The &first row is a header",
                                  "Export the take &list\u2026",
                                  "-",
                                  "&About Sonimer Sample..."}));
}

TEST_F(RecordDlgTest, TheAboutItemOpensAFreshModalAboutBoxEachTime) {
    QList<QPointer<CAboutDlg>> boxes;
    for (int round = 0; round < 2; ++round) {
        QStringList texts;
        bool modal = false;
        ChooseFromPopup("&About Sonimer Sample...");
        WhenShown([] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()); },
                  [&](QWidget* box) {
                      boxes.append(static_cast<CAboutDlg*>(box));
                      modal = box->isModal();
                      texts.append(box->windowTitle());
                      for (QLabel* label : box->findChildren<QLabel*>()) {
                          if (!label->pixmap().isNull()) {
                              texts.append("(icon)");
                          } else {
                              texts.append(label->text());
                          }
                      }
                      auto* ok = box->findChild<QPushButton*>();
                      texts.append(ok->text());
                      QTest::mouseClick(ok, Qt::LeftButton);
                  });
        RightClick(&Dialog(), kFreeArea);
        EXPECT_TRUE(modal);
        EXPECT_EQ(texts, QStringList({"About Sonimer", "(icon)", "Sonimer 1.0",
                                      "Spoken prompt recorder", "Qirun"}));
        ASSERT_EQ(boxes.size(), round + 1);
        EXPECT_TRUE(boxes.back().isNull()) << "the box is gone once closed";
        EXPECT_TRUE(Dialog().isVisible());
    }
}

// The click on the tabs comes first, so a menu it opened would show first, however late: the
// only menu shown opens at the height of the click on the monitor, well above that on the
// tabs (it may move sideways to stay on the screen).
TEST_F(RecordDlgTest, TheWindowMenuOpensOnlyOverControlsThatTakeNoInput) {
    QList<int> opened; // the top of each menu shown; every one is closed at once
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened.append(popup->y());
            popup->close();
        }
    });
    closer.start(10);
    const QPoint monitorPoint(10, 10);
    RightClick(&Tabs(), QPoint(100, 100));
    RightClick(&Dialog().m_wndMonitor, monitorPoint);
    ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); })) << "no menu opened";
    EXPECT_EQ(opened.first(), Dialog().m_wndMonitor.mapToGlobal(monitorPoint).y())
        << "a menu opened where the click on the tabs was";
}

// The pre-roll item is off at first, turns on and off from the menu, and the choice is
// remembered for the next session.
TEST_F(RecordDlgTest, ThePreRollItemTogglesAndIsRemembered) {
    const QString item = "Keep the &half second before each Enter";
    const auto checked = [&](const CRecordDlg& dialog) {
        const QAction* action = WindowMenuItem(dialog, item);
        return action && action->isChecked();
    };
    TestSettings().Remove("capture/preRoll");
    {
        CRecordDlg fresh(TestSettings(), messages);
        EXPECT_FALSE(checked(fresh));
    }
    ChooseFromPopup(item);
    RightClick(&Dialog(), kFreeArea);
    QTRY_VERIFY(checked(Dialog()));
    {
        CSettings reread(TestSettingsFile(), messages);
        CRecordDlg next(reread, messages);
        EXPECT_TRUE(checked(next));
    }
    ChooseFromPopup(item);
    RightClick(&Dialog(), kFreeArea);
    QTRY_VERIFY(!checked(Dialog()));
    CSettings reread(TestSettingsFile(), messages);
    CRecordDlg last(reread, messages);
    EXPECT_FALSE(checked(last));
}

// "Go on at each pause" is off at first and its pause 0.8 s; both are set from the menu (the
// pause in a small dialog), reach the session's next takes and are remembered.
TEST_F(RecordDlgTest, TheGoOnAtPauseItemsAreRemembered) {
    const QString goOn = "&Go on at each pause";
    const auto shown = [&](const CRecordDlg& dialog) {
        const QAction* action = WindowMenuItem(dialog, goOn);
        const bool on = action && action->isChecked();
        for (const QAction* item : dialog.findChildren<QAction*>()) {
            if (item->text().startsWith("Pa&use before going on: ")) {
                return QStringLiteral("%1 %2").arg(on ? "on" : "off", item->text());
            }
        }
        return QStringLiteral("no pause item");
    };
    TestSettings().Remove("capture/goOnAtPause");
    TestSettings().Remove("capture/pauseSeconds");
    {
        CRecordDlg fresh(TestSettings(), messages);
        EXPECT_EQ(shown(fresh), "off Pa&use before going on: 0.8 s\u2026");
        EXPECT_FALSE(fresh.m_session.m_goOnAtPause);
    }
    ChooseFromPopup(goOn);
    RightClick(&Dialog(), kFreeArea);
    QTRY_VERIFY(Session().m_goOnAtPause.has_value());
    EXPECT_DOUBLE_EQ(Session().m_goOnAtPause->pauseSeconds, 0.8);
    ChooseFromPopup("Pa&use before going on: 0.8 s\u2026");
    WhenShown([] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); },
              [](QWidget* box) {
                  auto* input = static_cast<QInputDialog*>(box);
                  EXPECT_DOUBLE_EQ(input->doubleMinimum(), 0.3);
                  EXPECT_DOUBLE_EQ(input->doubleMaximum(), 3.0);
                  input->setDoubleValue(1.5);
                  input->accept();
              });
    RightClick(&Dialog(), kFreeArea);
    QTRY_COMPARE(shown(Dialog()), "on Pa&use before going on: 1.5 s\u2026");
    EXPECT_DOUBLE_EQ(Session().m_goOnAtPause->pauseSeconds, 1.5);
    CSettings reread(TestSettingsFile(), messages);
    CRecordDlg next(reread, messages);
    EXPECT_EQ(shown(next), "on Pa&use before going on: 1.5 s\u2026");
    ASSERT_TRUE(next.m_session.m_goOnAtPause);
    EXPECT_DOUBLE_EQ(next.m_session.m_goOnAtPause->pauseSeconds, 1.5);
    // A pause out of its range in the file is taken at the nearest end of it.
    TestSettings().SetValue("capture/pauseSeconds", 9);
    CRecordDlg bounded(TestSettings(), messages);
    EXPECT_EQ(shown(bounded), "on Pa&use before going on: 3.0 s\u2026");
    TestSettings().Remove("capture/goOnAtPause");
    TestSettings().Remove("capture/pauseSeconds");
}

// The header-row item tells of the workbook on show: off for one never seen, and as it was
// left for one seen before, in a later window too.
TEST_F(RecordDlgTest, TheHeaderRowItemIsRememberedForEachWorkbook) {
    const QString item = "The &first row is a header";
    QTemporaryDir root;
    const QString first = WriteHeaderRowWorkbook(root, "first.csv");
    const QString second = WriteHeaderRowWorkbook(root, "second.csv");
    // The item as a right click on dialog shows it: "on", "off", or "disabled".
    const auto shown = [&](CRecordDlg& dialog) {
        QString state;
        WhenShown(
            [] { return QApplication::activePopupWidget(); },
            [&](QWidget* popup) {
                const QAction* action = WindowMenuItem(dialog, item);
                state = !action->isEnabled() ? "disabled" : action->isChecked() ? "on" : "off";
                popup->close();
            });
        RightClick(&dialog, kFreeArea);
        return state;
    };
    const auto headerOf = [](CRecordDlg& dialog, int sheet) {
        return dialog.m_session.m_sheets[sheet].list->Marks().HasHeaderRow();
    };
    EXPECT_EQ(shown(Dialog()), "disabled");
    ASSERT_TRUE(OpenAndWait(Dialog(), first));
    EXPECT_EQ(shown(Dialog()), "off");
    ChooseFromPopup(item);
    RightClick(&Dialog(), kFreeArea);
    EXPECT_TRUE(headerOf(Dialog(), 0));
    EXPECT_EQ(shown(Dialog()), "on");
    ASSERT_TRUE(OpenAndWait(Dialog(), second));
    EXPECT_EQ(shown(Dialog()), "off");
    EXPECT_FALSE(headerOf(Dialog(), 1));

    CRecordDlg next(TestSettings(), messages);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    ASSERT_TRUE(OpenAndWait(next, second));
    ASSERT_TRUE(OpenAndWait(next, first));
    EXPECT_EQ(shown(next), "on");
    EXPECT_FALSE(headerOf(next, 0));
    EXPECT_TRUE(headerOf(next, 1));
    ChooseFromPopup(item);
    RightClick(&next, kFreeArea);
    EXPECT_EQ(shown(next), "off");
    CRecordDlg last(TestSettings(), messages);
    ASSERT_TRUE(OpenAndWait(last, first));
    EXPECT_FALSE(headerOf(last, 0));
}

TEST_F(RecordDlgTest, TheCloseItemClosesTheDialog) {
    ChooseFromPopup("&Close\tAlt+F4");
    RightClick(&Dialog(), kFreeArea);
    EXPECT_FALSE(Dialog().isVisible());
}

} // namespace

namespace {

// A termination signal while the About box is open ends the box and the dialog alike.
TEST_F(RecordDlgTest, EndingTheSessionClosesTheBoxesAboveTheDialogToo) {
    bool shown = false;
    WhenShown([] { return qobject_cast<CAboutDlg*>(QApplication::activeModalWidget()); },
              [&](QWidget*) {
                  shown = true;
                  CRecordApp::CloseSession(Dialog());
              });
    bool leftOpen = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [&leftOpen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            leftOpen = true;
            modal->close();
        }
    });
    fallback.start(5000);
    Dialog().OnSysCommand(CRecordDlg::IDM_ABOUTBOX);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
}

// "Export the take list…" asks in a save dialog where to write the list of the workbook on
// show, its filters the formats. The name offered follows the format chosen in the dialog's
// own list of types: "day.tsv", then "day-ljspeech" and "day-jsonl" as the format changes, so
// no two formats share a name. Save writes the chosen format's dataset folder, the take line
// says how many rows went in, and what could not be listed is told. The format chosen is
// offered first the next time, under its own name.
TEST_F(RecordDlgTest, TheExportItemWritesTheTakeListInTheFormatChosen) {
    QTemporaryDir root;
    WriteFile(root.filePath("day.csv"), "one \"1\",a\ntwo,b\n");
    ASSERT_TRUE(OpenAndWait(Dialog(), root.filePath("day.csv")));
    WriteTakeFile(root.filePath("day/a.wav"), synthetic::Framed(synthetic::Sine(1, -6)));
    messages.Clear();
    QStringList filters;
    QStringList offered; // the name in the dialog after each change of format
    ChooseFromPopup("Export the take &list\u2026");
    WhenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* widget) {
                  auto* dialog = static_cast<QFileDialog*>(widget);
                  filters = dialog->nameFilters();
                  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                  auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                  ASSERT_NE(name, nullptr);
                  ASSERT_NE(types, nullptr);
                  offered << name->text();
                  for (int step = 0; step < 2; ++step) {
                      QTest::keyClick(types, Qt::Key_Down);
                      offered << name->text();
                  }
                  QTest::keyClick(name, Qt::Key_Return);
              });
    RightClick(&Dialog(), kFreeArea);
    EXPECT_EQ(offered, QStringList({"day.tsv", "day-ljspeech", "day-jsonl"}));
    const QString jsonl = root.filePath("day-jsonl/metadata.jsonl");
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(jsonl); }));
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], "Tab-separated list (*.tsv)");
    const QString take = QFileInfo(root.filePath("day/a.wav")).canonicalFilePath();
    EXPECT_EQ(ReadFileBytes(jsonl), "{\"file_name\": \"wavs/day-a.wav\", \"audio_filepath\": \"" +
                                        take.toUtf8() +
                                        "\", \"duration\": 1.6, \"text\": \"one \\\"1\\\"\", "
                                        "\"speaker\": \"day\", \"sheet\": \"day\", \"row\": 1, "
                                        "\"verdict\": \"ok\"}\n");
    EXPECT_EQ(QFileInfo(root.filePath("day-jsonl/wavs/day-a.wav")).symLinkTarget(), take);
    EXPECT_EQ(Dialog().TakeLine().Head(), "Wrote 1 row to day-jsonl");
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith("1 row has no take yet"))
        << messages.Texts()[0].toStdString();

    QString offeredFilter;
    QString offeredName;
    ChooseFromPopup("Export the take &list\u2026");
    WhenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* widget) {
                  offeredFilter = static_cast<QFileDialog*>(widget)->selectedNameFilter();
                  offeredName = widget->findChild<QLineEdit*>("fileNameEdit")->text();
                  static_cast<QFileDialog*>(widget)->reject();
              });
    RightClick(&Dialog(), kFreeArea);
    EXPECT_EQ(offeredFilter, filters[2]);
    EXPECT_EQ(offeredName, "day-jsonl");
}

// This process's peak resident memory in kilobytes since ResetPeakMemory, which sets it to
// what the process holds then.
long PeakMemoryKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The take list of fifty sheets that reach row 1048576 reads their cells where the workbook
// holds them: it costs nothing for the rows without a value, and the list says which rows have
// a prompt and no take name.
TEST_F(RecordDlgTest, TheTakeListOfAWorkbookOfMillionRowSheetsCostsItsTextsOnly) {
    QTemporaryDir root;
    const LargeWorkbook book = XlsxFiftyDeepSheets();
    const QString path = root.filePath(QString::fromStdString(book.name));
    std::ofstream(path.toStdString(), std::ios::binary) << book.bytes;
    ASSERT_TRUE(OpenAndWait(Dialog(), path));
    messages.Clear();
    long before = 0;
    ChooseFromPopup("Export the take &list\u2026");
    WhenShown([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
              [&](QWidget* widget) {
                  auto* name = widget->findChild<QLineEdit*>("fileNameEdit");
                  ASSERT_NE(name, nullptr);
                  name->setText(root.filePath("takes.tsv"));
                  ResetPeakMemory();
                  before = PeakMemoryKilobytes();
                  QTest::keyClick(name, Qt::Key_Return);
              });
    RightClick(&Dialog(), kFreeArea);
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(root.filePath("takes.tsv")); }));
    const long grown = PeakMemoryKilobytes() - before;
    std::printf("The take list of fifty million-row sheets took %ld MB at its peak\n", grown >> 10);
    EXPECT_LT(grown, 100L << 10);
    EXPECT_EQ(Dialog().TakeLine().Head(), "Wrote 0 rows to takes.tsv");
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts().front().contains("1048576"))
        << messages.Texts().front().toStdString();
}

} // namespace
