// The prompt display on pixels: every prompt that can fit is drawn whole, at the specified
// font when it fits in it and at the largest size that fits otherwise; only a prompt too long
// for the floor size is cut.
#include "RecordDlgFixture.h"

#include "ui/CPromptDisplay.h"

#include <QPainter>

namespace {

struct Ink {
    QRect bounds; // null when there is no ink
    int count = 0;
    bool operator==(const Ink&) const = default;
};

// The dark (text) pixels of image.
Ink InkOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 128) {
                first = first < 0 ? x : first;
                last = x;
                ++ink.count;
            }
        }
        if (first >= 0) {
            ink.bounds |= QRect(first, y, last - first + 1, 1);
        }
    }
    return ink;
}

// The whole text drawn by the painter's own text layout, in lines as wide as the display,
// on a page far wider and taller than the display, so nothing of it is cut.
QImage WholeText(const CPromptDisplay& display, const QString& text, const QFont& font,
                 QTextOption::WrapMode wrap) {
    const QSize size = display.contentsRect().size();
    QImage page(size.width() * 2, size.height() * 5, QImage::Format_RGB32);
    page.fill(display.palette().color(QPalette::Window));
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(display.palette().color(QPalette::WindowText));
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap);
    painter.drawText(QRectF(0, 0, size.width(), page.height()), text, option);
    return page;
}

// The whole text fits the display: it lies within the display's width and height.
bool FitsDisplay(const CPromptDisplay& display, const QImage& whole) {
    const QRect ink = InkOf(whole).bounds;
    const QSize size = display.contentsRect().size();
    return ink.right() < size.width() && ink.bottom() < size.height();
}

// The painter's own layout of the whole text in lines as wide as the display takes no more
// room than the display has.
bool LayoutFitsDisplay(const CPromptDisplay& display, const QString& text, const QFont& font,
                       QTextOption::WrapMode wrap) {
    const QSize size = display.contentsRect().size();
    QImage page(1, 1, QImage::Format_RGB32);
    QPainter painter(&page);
    painter.setFont(font);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wrap);
    const QRectF box = painter.boundingRect(QRectF(0, 0, size.width(), 1e6), text, option);
    return box.width() <= size.width() && box.height() <= size.height();
}

QFont AtPixelSize(QFont font, int size) {
    font.setPixelSize(size);
    return font;
}

enum class Expect { Specified, Smaller, Cut };

struct PromptCase {
    const char* name;
    QString text;
    Expect expect;
    QTextOption::WrapMode wrap;
};

QString Repeated(const QString& part, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

const QString kChineseSentence = "今天天气很好，我们一起去公园散步，看看湖边的柳树和新开的花。";
const QString kEnglishSentence =
    "The quick brown fox jumps over the lazy dog while the speaker reads every word aloud. ";

TEST_F(RecordDlgTest, PromptsAreDrawnWholeAtTheLargestSizeThatFits) {
    auto* display = static_cast<CPromptDisplay*>(Dialog().GetDlgItem(CRecordDlg::IDC_PROMPT));
    const QFont specified = display->font();
    const int specifiedSize = QFontInfo(specified).pixelSize();
    const PromptCase cases[] = {
        {"short Chinese", "你好世界", Expect::Specified, QTextOption::WordWrap},
        {"short English", "Hello", Expect::Specified, QTextOption::WordWrap},
        {"two lines", "今天天气很好，我们去公园", Expect::Specified, QTextOption::WordWrap},
        {"four lines", "How much wood would a woodchuck chuck?", Expect::Smaller,
         QTextOption::WordWrap},
        {"long Chinese", Repeated(kChineseSentence, 3), Expect::Smaller, QTextOption::WordWrap},
        {"long English", Repeated(kEnglishSentence, 3), Expect::Smaller, QTextOption::WordWrap},
        {"one 200-character word", Repeated("abcdefghij", 20), Expect::Smaller,
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"too long for the floor", Repeated(kChineseSentence, 40), Expect::Cut,
         QTextOption::WrapAtWordBoundaryOrAnywhere},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog().SetDlgItemText(CRecordDlg::IDC_PROMPT, c.text);
        const QImage shown = display->grab().toImage();
        const QFont drawn = display->DrawnFont();
        const int size = QFontInfo(drawn).pixelSize();
        EXPECT_EQ(display->DrawnWrap(), c.wrap);
        EXPECT_EQ(display->IsCut(), c.expect == Expect::Cut);
        const QImage whole = WholeText(*display, c.text, drawn, c.wrap);
        switch (c.expect) {
        case Expect::Specified:
            EXPECT_EQ(drawn, specified);
            EXPECT_TRUE(FitsDisplay(*display, WholeText(*display, c.text, specified, c.wrap)));
            break;
        case Expect::Smaller:
            EXPECT_LT(size, specifiedSize);
            EXPECT_GE(size, CPromptDisplay::kFloorPixelSize);
            EXPECT_TRUE(FitsDisplay(*display, whole)) << size;
            EXPECT_TRUE(LayoutFitsDisplay(*display, c.text, drawn, c.wrap));
            EXPECT_FALSE(LayoutFitsDisplay(*display, c.text, AtPixelSize(drawn, size + 1), c.wrap))
                << "fits at " << size + 1;
            break;
        case Expect::Cut:
            EXPECT_EQ(size, CPromptDisplay::kFloorPixelSize);
            EXPECT_FALSE(FitsDisplay(*display, whole));
            break;
        }
        if (c.expect != Expect::Cut) {
            // What the display shows is the whole text as the painter lays it out.
            const Ink shownInk = InkOf(shown);
            const Ink wholeInk = InkOf(whole);
            EXPECT_EQ(shownInk.bounds, wholeInk.bounds);
            EXPECT_NEAR(shownInk.count, wholeInk.count, wholeInk.count / 50);
        } else {
            // Whole lines only: no line is half shown at the bottom edge.
            const QRect ink = InkOf(shown).bounds;
            const QFontMetrics metrics(drawn);
            EXPECT_LT(ink.bottom(), display->height() - metrics.descent());
            EXPECT_GT(ink.bottom() + metrics.lineSpacing(), display->height());
        }
    }
}

} // namespace
