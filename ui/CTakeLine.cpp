#include "ui/CTakeLine.h"

#include "ui/StaticText.h"

#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {

// Ten times a second at least, with the slack a coarse timer may take.
constexpr std::chrono::milliseconds kTick{50};

// text's lines as they fit width: broken between words, and inside a word only when it is
// longer than a line.
QStringList Wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        QString part = text.mid(line.textStart(), line.textLength());
        while (part.endsWith(u' ')) {
            part.chop(1);
        }
        lines << part;
    }
    layout.endLayout();
    return lines;
}

// Where the "/" before the last two components of place (ending in "/") lies; 0 when it has no
// more.
qsizetype LastTwoStart(const QString& place) {
    qsizetype at = place.size() - 1;
    for (int slashes = 0; slashes < 2 && at > 0; ++slashes) {
        at = place.lastIndexOf(u'/', at - 1);
    }
    return std::max<qsizetype>(at, 0);
}

// The folder as it fits width: whole, or shortened in the middle before its last two
// components; the wrapping breaks those when even they do not fit.
QString FittedFolder(const QString& place, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(place) <= width) {
        return place;
    }
    const qsizetype tailStart = LastTwoStart(place);
    const QString tail = place.mid(tailStart);
    const int room = width - metrics.horizontalAdvance(tail);
    const QString front = metrics.elidedText(place.left(tailStart), Qt::ElideMiddle, room);
    return (front.isEmpty() ? QStringLiteral("…") : front) + tail;
}

} // namespace

CTakeLine::CTakeLine(QWidget* parent) : QLabel(parent), m_pTimer(new QTimer(this)) {
    MakeStaticText(*this);
    setWordWrap(false); // the lines come wrapped already, so a paint does not lay them out again
    m_pTimer->setTimerType(Qt::CoarseTimer);
    m_pTimer->setInterval(kTick);
    connect(m_pTimer, &QTimer::timeout, this, &CTakeLine::Tick);
}

QString CTakeLine::ClockText(std::chrono::milliseconds time) {
    const qint64 tenths = std::max<qint64>(time.count(), 0) / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QChar(u'0'))
        .arg(tenths % 10);
}

void CTakeLine::ShowTakeFile(const QString& fileName, const QString& folder,
                             const QString& verdict) {
    m_strHead = fileName;
    SetFolder(folder);
    m_strVerdict = verdict;
    SetClock({}, std::chrono::milliseconds(-1));
}

void CTakeLine::ShowRunningTake(const QString& fileName, const QString& folder,
                                const QElapsedTimer& since) {
    m_strHead = fileName;
    SetFolder(folder);
    m_strVerdict.clear();
    SetClock(since, std::chrono::milliseconds(-1));
}

void CTakeLine::ShowPlaying(const QString& file, std::chrono::milliseconds length) {
    m_strHead = QStringLiteral("playing %1").arg(file);
    m_strVerdict.clear();
    QElapsedTimer now;
    now.start();
    SetClock(now, length);
}

void CTakeLine::ShowReason(const QString& reason, const QString& folder) {
    m_strHead = reason;
    SetFolder(folder);
    m_strVerdict.clear();
    SetClock({}, std::chrono::milliseconds(-1));
}

void CTakeLine::ShowWorkbook(const QString& fileName) {
    if (fileName != m_strWorkbook) {
        m_strWorkbook = fileName;
        Render();
    }
}

void CTakeLine::ShowInput(const QString& line) {
    if (line != m_strInput) {
        m_strInput = line;
        Render();
    }
}

void CTakeLine::SetFolder(const QString& folder) {
    m_strFolder = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
}

// The timer runs only while there is a time to show.
void CTakeLine::SetClock(const QElapsedTimer& since, std::chrono::milliseconds length) {
    m_clock = since;
    m_length = length;
    if (m_clock.isValid()) {
        m_pTimer->start();
    } else {
        m_pTimer->stop();
    }
    Render();
}

QString CTakeLine::Head() const {
    if (!m_clock.isValid()) {
        return m_strHead;
    }
    const std::chrono::milliseconds elapsed(m_clock.elapsed());
    if (m_length.count() < 0) {
        return m_strHead + u' ' + ClockText(elapsed);
    }
    return QStringLiteral("%1 %2 / %3")
        .arg(m_strHead, ClockText(std::min(elapsed, m_length)), ClockText(m_length));
}

// Redrawn only when the time shown changes, a tenth of a second at a time.
void CTakeLine::Tick() {
    if (Head() != m_strShownTime) {
        Render();
    }
}

void CTakeLine::Render() {
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    const QString head = Head();
    m_strShownTime = head;
    const QString folder =
        m_strFolder.isEmpty() ? QString() : FittedFolder(m_strFolder, metrics, width);
    QStringList lines;
    for (const QString& part : {head, m_strWorkbook, folder, m_strInput, m_strVerdict}) {
        if (!part.isEmpty()) {
            lines << Wrapped(part, font(), width);
        }
    }
    setText(lines.join(u'\n'));
    // The first line and the whole folder, whatever the line's width; without a folder (no
    // workbook open) the line is shown whole already.
    QString whole;
    if (!m_strFolder.isEmpty()) {
        whole = m_strHead + QStringLiteral(" — ") + m_strFolder;
        if (!m_strVerdict.isEmpty()) {
            whole += u'\n' + m_strVerdict;
        }
    }
    setToolTip(whole);
}

void CTakeLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Render();
}

// The lines are wrapped for the font: a new one wraps them anew.
void CTakeLine::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Render();
    }
}
