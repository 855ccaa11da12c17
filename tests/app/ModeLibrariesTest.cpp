// Which shared libraries each command-line mode loads, as the dynamic loader reports them: the
// modes without a window never load the widget or display libraries, and those that do not
// talk to the sound server never load its client library either. The zip container and XML
// libraries load only when a zip workbook is read (app/ondemand).
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The files the loader loaded while the program ran with arguments in folder, one per line.
QString LoadedFiles(const QStringList& arguments, const QString& folder) {
    QProcess sonimer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_DEBUG", "files");
    sonimer.setProcessEnvironment(environment);
    sonimer.setWorkingDirectory(folder);
    sonimer.start(SONIMER_EXECUTABLE, arguments);
    if (!sonimer.waitForFinished(60000)) {
        return {};
    }
    QString files;
    for (const QByteArray& line : sonimer.readAllStandardError().split('\n')) {
        if (const qsizetype at = line.indexOf("file="); at >= 0) {
            files += QString::fromUtf8(line.mid(at + 5).split(' ').first()) + '\n';
        }
    }
    return files;
}

TEST(ModeLibraries, NoModeWithoutAWindowLoadsTheWindowsLibraries) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString book = folder.filePath("prompts.csv");
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("Hello,utt_1\n"), 12);
    file.close();

    struct Case {
        QStringList arguments;
        bool sound; // talks to the sound server
    };
    const Case cases[] = {
        {{"--dump", book}, false},
        {{"--manifest", book}, false},
        {{"--check", folder.filePath("missing.wav")}, false},
        {{"--list-inputs"}, true},
        {{"--record", "take", "--seconds", "0.2"}, true},
    };
    for (const Case& c : cases) {
        const QString loaded = LoadedFiles(c.arguments, folder.path());
        const QString mode = c.arguments.first();
        // The trace is there: every mode reads with Qt Core.
        EXPECT_TRUE(loaded.contains("libQt6Core")) << mode.toStdString();
        EXPECT_FALSE(loaded.contains("libQt6Gui")) << mode.toStdString();
        EXPECT_FALSE(loaded.contains("libQt6Widgets")) << mode.toStdString();
        EXPECT_EQ(loaded.contains("libpulse"), c.sound) << mode.toStdString();
        // A libzip or expat function the readers call without a definition in app/ondemand
        // brings the library back at start.
        EXPECT_FALSE(loaded.contains("libzip")) << mode.toStdString();
        EXPECT_FALSE(loaded.contains("libexpat")) << mode.toStdString();
    }
}

} // namespace
