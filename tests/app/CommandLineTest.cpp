#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ProcessResult {
    int status;
    QString out;
};

ProcessResult RunSonimer(const QStringList& args) {
    QProcess process;
    process.start(SONIMER_EXECUTABLE, args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay) {
    const ProcessResult help = RunSonimer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: sonimer")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--record")) << help.out.toStdString();

    const ProcessResult version = RunSonimer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "sonimer 1.0.0\n");
}

// A usage error exits 2 in every mode.
TEST(CommandLine, DumpWithoutAWorkbookIsAUsageError) {
    EXPECT_EQ(RunSonimer({"--dump"}).status, 2);
}

} // namespace
