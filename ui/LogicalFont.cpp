#include "ui/LogicalFont.h"

#include <QFontMetricsF>

namespace {

// A pixel size large enough that the rounding of the font's metrics does not matter.
constexpr int kReferencePixelSize = 2048;

} // namespace

QFont CreateFontIndirect(const LogicalFont& record) {
    QFont font(record.faceName);
    // Both use the 100 to 900 scale of font weights; 0 leaves the face's normal weight.
    if (record.weight > 0) {
        font.setWeight(static_cast<QFont::Weight>(record.weight));
    }
    font.setPixelSize(kReferencePixelSize);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    font.setPixelSize(qMax(1, qRound(record.height * kReferencePixelSize / cell)));
    return font;
}
