#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// What the window tests use of the X display: xdotool for real input events (XTEST) and
// for finding windows, the root window's pixels for what is shown, and pactl for what the
// program holds open on the private sound server.

// Whether this process runs on an X display (tools/x-server.sh starts a private one), which
// the window tests need; the offscreen platform cannot stand in for a window manager, real
// popups and real input events.
inline bool OnXDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The standard output of xdotool with arguments, trimmed; empty when it failed.
inline QString Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    if (!xdotool.waitForFinished(10000) || xdotool.exitStatus() != QProcess::NormalExit ||
        xdotool.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

// Real key strokes (XTEST) to the window that has the input focus, as xdotool names them
// ("Return", "space", "Down", "h", "ctrl+a").
inline void PressKeys(const QStringList& keys) {
    Xdotool(QStringList{"key", "--delay", "50"} + keys);
}

// Text typed key by key into the window that has the input focus.
inline void TypeText(const QString& text) {
    Xdotool({"type", "--delay", "20", text});
}

// The pointer moved to point of the screen, and a click of button there (1 left, 3 right).
inline void ClickAt(QPoint point, int button = 1) {
    Xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
             QString::number(button)});
}

// The visible windows of process pid, the most recently mapped last.
inline QStringList WindowsOf(qint64 pid) {
    return Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

// The window's place and size on the screen, its frame left out (xwininfo's figures; xdotool
// counts the frame of a window that a window manager has framed twice).
inline QRect WindowGeometry(const QString& window) {
    QProcess xwininfo;
    xwininfo.start("xwininfo", {"-id", window});
    xwininfo.waitForFinished(10000);
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const auto value = [&](const char* name) {
        const QRegularExpression line(QStringLiteral("%1:\\s*(-?\\d+)").arg(name));
        return line.match(info).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                 value("Height"));
}

// Writes the image to display-shots/SUITE.TEST-label.png in the build folder, for a person to
// look at.
inline void KeepShot(const QImage& image, const QString& label) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(SONIMER_BINARY_DIR "/display-shots");
    QDir().mkpath(folder);
    QString name = QStringLiteral("%1.%2-%3.png").arg(test->test_suite_name(), test->name(), label);
    image.save(folder + "/" + name.replace('/', '_'));
}

// Everything on the screen now.
inline QImage Screenshot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The area of the screen once it has stopped changing (a window just mapped may not have
// painted yet): two grabs in a row alike, or the last one after timeoutMs.
inline QImage SettledScreenshot(const QRect& area, int timeoutMs = 10000) {
    QImage last = Screenshot().copy(area);
    (void)QTest::qWaitFor(
        [&] {
            QImage next = Screenshot().copy(area);
            const bool same = next == last;
            last = std::move(next);
            return same;
        },
        timeoutMs);
    return last;
}

// Whether the area shows anything but one colour (text, a tick, a frame).
inline bool ShowsMoreThanOneColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// Whether process pid has a record stream open on the private sound server.
inline bool RecordsFromTheServer(qint64 pid) {
    QProcess pactl;
    pactl.start("pactl", {"list", "source-outputs"});
    if (!pactl.waitForFinished(10000)) {
        return false;
    }
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .contains(QStringLiteral("application.process.id = \"%1\"").arg(pid));
}
