#include "ui/CTakeLine.h"

#include "ui/StaticText.h"

#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Ten times a second at least, with the slack a coarse timer may take.
constexpr std::chrono::milliseconds kTick{50};

// text's lines as they fit width: broken between words, and inside a word only when it is
// longer than a line; each line keeps the spaces it ends in, so that the lines together are
// the text.
QStringList Wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

QString WithoutTrailingSpaces(QString line) {
    while (line.endsWith(u' ')) {
        line.chop(1);
    }
    return line;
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

// The folder on one line of width: whole, or shortened in the middle before its last two
// components, or in its middle when even those do not fit.
QString FittedFolder(const QString& place, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(place) <= width) {
        return place;
    }
    const qsizetype tailStart = LastTwoStart(place);
    const QString tail = place.mid(tailStart);
    const int room = width - metrics.horizontalAdvance(tail);
    const QString front = metrics.elidedText(place.left(tailStart), Qt::ElideMiddle, room);
    const QString fitted = (front.isEmpty() ? QStringLiteral("…") : front) + tail;
    return metrics.horizontalAdvance(fitted) <= width
               ? fitted
               : metrics.elidedText(place, Qt::ElideMiddle, width);
}

// One of the texts the line shows, and the lines it is given.
struct Part {
    QString text;
    bool folder = false;
    QStringList wrapped; // text as it wraps to the width
    int lines = 0;
    int order = 0; // where it goes among the lines
};

// part's text in part.lines lines: wrapped when it fits them, else the lines before the last
// as they wrap and the rest on the last one, shortened in its middle so that its end shows; a
// folder on one line keeps its last two components. Nothing when it is given no line.
QStringList Fitted(const Part& part, const QFontMetrics& metrics, int width) {
    if (part.lines == 0) {
        return {};
    }
    if (part.wrapped.size() <= part.lines) {
        return part.wrapped;
    }
    if (part.folder && part.lines == 1) {
        return {FittedFolder(part.text, metrics, width)};
    }
    QStringList lines = part.wrapped.mid(0, part.lines - 1);
    const QString rest = part.text.mid(lines.join(QString()).size());
    lines << metrics.elidedText(rest, Qt::ElideMiddle, width);
    return lines;
}

// Gives room lines to parts: one each, in their order while the room lasts, then what is
// left to those that wrap onto more, the first of them first.
void ShareLines(std::vector<Part>& parts, int room) {
    for (Part& part : parts) {
        part.lines = room > 0 ? 1 : 0;
        room -= part.lines;
    }
    for (Part& part : parts) {
        const int more = std::min<int>(room, int(part.wrapped.size()) - part.lines);
        if (part.lines > 0 && more > 0) {
            part.lines += more;
            room -= more;
        }
    }
}

// The parts' lines in the order they are shown.
QString Joined(const std::vector<Part>& parts, const QFontMetrics& metrics, int width) {
    std::vector<const Part*> shown;
    for (const Part& part : parts) {
        shown.push_back(&part);
    }
    std::sort(shown.begin(), shown.end(),
              [](const Part* a, const Part* b) { return a->order < b->order; });
    QStringList lines;
    for (const Part* part : shown) {
        for (const QString& line : Fitted(*part, metrics, width)) {
            lines << WithoutTrailingSpaces(line);
        }
    }
    return lines.join(u'\n');
}

// The parts' lines as they fit room: as many lines as the font's line spacing gives, or one
// fewer while a line of a taller fallback font (Chinese) makes them taller than the room, as
// a label drawing them with flags would.
QString FittedToRoom(std::vector<Part>& parts, const QFontMetrics& metrics, const QRect& room,
                     int flags) {
    QString text;
    for (int lines = room.height() / std::max(metrics.lineSpacing(), 1);; --lines) {
        ShareLines(parts, lines);
        text = Joined(parts, metrics, room.width());
        const QRect drawn =
            metrics.boundingRect(QRect(0, 0, room.width(), QWIDGETSIZE_MAX), flags, text);
        if (lines <= 0 || drawn.height() <= room.height()) {
            return text;
        }
    }
}

// The first line with the whole take folder and the verdict, and every other of parts (in the
// order they are shown) that the line shortens, whole; head: the first line's text without its
// time.
QString WholeText(const std::vector<Part>& parts, const QString& head, const QString& folder,
                  const QString& verdict) {
    const bool file = !folder.isEmpty(); // a workbook is open
    QStringList whole;
    if (file) {
        whole << head + QStringLiteral(" — ") + folder;
        if (!verdict.isEmpty()) {
            whole << verdict;
        }
    }
    for (const Part& part : parts) {
        const bool ofTheFile = file && (part.order == 0 || part.order == 2 || part.order == 4);
        if (!ofTheFile && part.lines < part.wrapped.size()) {
            whole << (part.order == 0 ? head : part.text);
        }
    }
    return whole.join(u'\n');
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
    SetClock({});
}

void CTakeLine::ShowRunningTake(const QString& fileName, const QString& folder,
                                const QElapsedTimer& since, const QString& listening) {
    m_strHead = fileName;
    m_strAfterClock = listening;
    SetFolder(folder);
    m_strVerdict.clear();
    SetClock(since);
}

void CTakeLine::ShowPlaying(const QString& file, std::chrono::milliseconds length,
                            HeardTimeSource heard) {
    m_strHead = QStringLiteral("playing %1").arg(file);
    m_strVerdict.clear();
    SetClock({}, std::move(heard), length);
}

void CTakeLine::ShowReason(const QString& reason, const QString& folder) {
    m_strHead = reason;
    SetFolder(folder);
    m_strVerdict.clear();
    SetClock({});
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
void CTakeLine::SetClock(const QElapsedTimer& since, HeardTimeSource heard,
                         std::chrono::milliseconds length) {
    m_clock = since;
    m_heard = std::move(heard);
    m_heardTime = std::chrono::milliseconds(0);
    m_length = length;
    ReadHeardTime();
    if (m_clock.isValid() || m_heard) {
        m_pTimer->start();
    } else {
        m_pTimer->stop();
    }
    Render();
}

QString CTakeLine::Head() const {
    return HeadWith(ShownClock());
}

// A moment the output has not said where it is keeps the time shown last.
void CTakeLine::ReadHeardTime() {
    if (!m_heard) {
        return;
    }
    if (const std::optional<std::chrono::microseconds> heard = m_heard()) {
        m_heardTime = std::chrono::duration_cast<std::chrono::milliseconds>(*heard);
    }
}

QString CTakeLine::HeadWith(const QString& clock) const {
    if (clock.isEmpty()) {
        return m_strHead;
    }
    if (m_length.count() < 0) {
        const QString head = m_strHead + u' ' + clock;
        return m_strAfterClock.isEmpty() ? head : head + u' ' + m_strAfterClock;
    }
    return QStringLiteral("%1 %2 / %3").arg(m_strHead, clock, ClockText(m_length));
}

// The time as the first line shows it: the time since the take's start, or where what plays
// is heard, up to its length. Empty when no time runs.
QString CTakeLine::ShownClock() const {
    if (m_heard) {
        return ClockText(std::min(m_heardTime, m_length));
    }
    if (!m_clock.isValid()) {
        return {};
    }
    return ClockText(std::chrono::milliseconds(m_clock.elapsed()));
}

// Redrawn only when the time shown changes, a tenth of a second at a time. When its digits
// only change in place (as wide as before, in a font whose digits are all as wide) they are
// put into the lines as laid out, which are not wrapped and fitted again.
void CTakeLine::Tick() {
    ReadHeardTime();
    const QString clock = ShownClock();
    if (clock == m_strShownClock) {
        return;
    }
    const QFontMetrics metrics(font());
    if (m_nClockAt < 0 || clock.size() != m_strShownClock.size() ||
        metrics.horizontalAdvance(clock) != metrics.horizontalAdvance(m_strShownClock)) {
        Render();
        return;
    }
    m_strShownClock = clock;
    QString lines = text();
    lines.replace(m_nClockAt, clock.size(), clock);
    setText(lines);
}

// Every part on lines of its own, shortened where the room is short: the first line and the
// verdict get the lines they need before the input, the folder and the workbook do.
void CTakeLine::Render() {
    m_strShownClock = ShownClock();
    const QString head = HeadWith(m_strShownClock);
    const QString texts[] = {head, m_strWorkbook, m_strFolder, m_strInput, m_strVerdict};
    std::vector<Part> parts; // in the order they are given lines
    for (const int order : {0, 4, 3, 2, 1}) {
        if (!texts[order].isEmpty()) {
            parts.push_back({texts[order], order == 2,
                             Wrapped(texts[order], font(), contentsRect().width()), 0, order});
        }
    }
    const QString lines =
        FittedToRoom(parts, QFontMetrics(font()), contentsRect(), int(alignment()));
    setText(lines);
    m_nClockAt = ClockPlace(lines, head);
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.order < b.order; });
    setToolTip(WholeText(parts, m_strHead, m_strFolder, m_strVerdict));
}

// Where the time's digits stand in lines, the text as shown; -1 when the head's lines, which
// come first, do not keep its time and what follows it whole on one line. The search starts
// past the file's name, which may hold digits like a time's.
qsizetype CTakeLine::ClockPlace(const QString& lines, const QString& head) const {
    if (m_strShownClock.isEmpty()) {
        return -1;
    }
    const qsizetype inHead = head.indexOf(m_strShownClock, m_strHead.size());
    return inHead < 0 ? -1 : lines.indexOf(head.mid(inHead));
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
