#include "ui/CPromptDisplay.h"

#include "ui/StaticText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

struct LaidOutText {
    qreal height = 0;
    bool overflows = false; // a line is wider than the display (a word longer than a line)
};

QFont AtPixelSize(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

QTextOption WrapOption(QTextOption::WrapMode wrap) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap);
    return option;
}

// Lays the text out in lines of width, the first at the top, the leading between two and
// each on whole pixels, as the painter lays out a text in a rectangle; calls onLine(line) for each
// line until it returns false.
template <typename OnLine> void LayOut(QTextLayout& layout, qreal width, OnLine onLine) {
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.lineNumber() > 0) {
            y += leading;
        }
        y = std::ceil(y);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
        if (!onLine(line)) {
            break;
        }
    }
    layout.endLayout();
}

LaidOutText Measure(const QString& text, const QFont& font, QTextOption::WrapMode wrap,
                    qreal width) {
    QTextLayout layout(text, font);
    layout.setTextOption(WrapOption(wrap));
    LaidOutText result;
    LayOut(layout, width, [&](const QTextLine& line) {
        result.height = line.y() + line.height();
        result.overflows = result.overflows || line.naturalTextWidth() > width;
        return true;
    });
    return result;
}

bool Fits(const QString& text, const QFont& font, QTextOption::WrapMode wrap, QSizeF area) {
    const LaidOutText laid = Measure(text, font, wrap, area.width());
    return !laid.overflows && laid.height <= area.height();
}

// The largest pixel size from floor up to top at which the text fits, or 0 when it fits at
// none. Smaller text fits better as a rule, so a bisection finds a size that fits; steps up
// from there make sure the next size does not.
int LargestFittingSize(const QString& text, const QFont& font, QTextOption::WrapMode wrap,
                       QSizeF area, int floor, int top) {
    const auto fitsAt = [&](int size) { return Fits(text, AtPixelSize(font, size), wrap, area); };
    if (top < floor || !fitsAt(floor)) {
        return 0;
    }
    int low = floor; // fits
    int high = top + 1;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (fitsAt(middle) ? low : high) = middle;
    }
    while (low < top && fitsAt(low + 1)) {
        ++low;
    }
    return low;
}

} // namespace

CPromptDisplay::CPromptDisplay(QWidget* parent) : QLabel(parent) {
    MakeStaticText(*this);
}

const CPromptDisplay::Fit& CPromptDisplay::CurrentFit() const {
    const FitKey key{text(), font(), size()};
    if (!m_bFitValid || !(key == m_fitKey)) {
        m_fitKey = key;
        m_fit = ComputeFit();
        m_bFitValid = true;
    }
    return m_fit;
}

CPromptDisplay::Fit CPromptDisplay::ComputeFit() const {
    const QFont specified = font();
    const QSizeF area = contentsRect().size();
    if (Fits(text(), specified, QTextOption::WordWrap, area)) {
        return {specified, QTextOption::WordWrap, false};
    }
    const int top = QFontInfo(specified).pixelSize() - 1;
    for (const QTextOption::WrapMode wrap :
         {QTextOption::WordWrap, QTextOption::WrapAtWordBoundaryOrAnywhere}) {
        if (const int size =
                LargestFittingSize(text(), specified, wrap, area, kFloorPixelSize, top)) {
            return {AtPixelSize(specified, size), wrap, false};
        }
    }
    return {AtPixelSize(specified, kFloorPixelSize), QTextOption::WrapAtWordBoundaryOrAnywhere,
            true};
}

void CPromptDisplay::paintEvent(QPaintEvent*) {
    const Fit& fit = CurrentFit();
    const QRectF area = contentsRect();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(fit.font);
    QTextLayout layout(text(), fit.font);
    layout.setTextOption(WrapOption(fit.wrap));
    // A cut text keeps the lines that the display holds whole; the last of them shows the
    // start of the rest, ending in an ellipsis.
    QList<QTextLine> shown;
    LayOut(layout, area.width(), [&](const QTextLine& line) {
        if (fit.cut && line.y() + line.height() > area.height()) {
            return false;
        }
        shown.append(line);
        return true;
    });
    const QPointF origin = area.topLeft();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QTextLine& line = shown[i];
        const bool last = fit.cut && i == shown.size() - 1;
        if (!last) {
            line.draw(&painter, origin);
            continue;
        }
        const QString rest = text().mid(line.textStart()).simplified();
        const QString elided =
            QFontMetricsF(fit.font).elidedText(rest, Qt::ElideRight, area.width());
        painter.drawText(origin + QPointF(0, line.y() + line.ascent()), elided);
    }
}
