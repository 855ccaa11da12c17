#include "check/TakeManifest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const ManifestFormat kFormats[] = {ManifestFormat::Tsv, ManifestFormat::LjSpeech,
                                   ManifestFormat::JsonLines, ManifestFormat::Kaldi};
const char* const kFormatNames[] = {"tsv", "ljspeech", "jsonl", "kaldi"};

ManifestEntry EntryWithPrompt(const QString& prompt) {
    TakeVerdict verdict;
    verdict.seconds = 1;
    return {"utt01.wav", "ann-utt01", "utt01", "ann",  "/t/ann/utt01.wav",
            prompt,      "day1",      1,       verdict};
}

// The line a format writes for utt01 with the prompt written as prompt (already escaped as the
// format escapes it).
QByteArray LineFor(ManifestFormat format, const QByteArray& prompt) {
    switch (format) {
    case ManifestFormat::Tsv:
        return "utt01.wav\t" + prompt + "\t1.00\tday1\t1\tok\tann\n";
    case ManifestFormat::LjSpeech:
        return "ann-utt01|" + prompt + '|' + prompt + '\n';
    case ManifestFormat::JsonLines:
        return "{\"audio_filepath\": \"utt01.wav\", \"duration\": 1, \"text\": \"" + prompt +
               "\", \"speaker\": \"ann\", \"sheet\": \"day1\", \"row\": 1, \"verdict\": "
               "\"ok\"}\n";
    case ManifestFormat::Kaldi:
        break;
    }
    return "ann-utt01 " + prompt + '\n';
}

// A prompt "a", one character, "b" in each format: written with the character as the format
// holds it (raw, or escaped where it has an escape), or left out with a reason that names
// the character, never written raw where a reader of lines would split the line at it, nor as
// a "?" for a half of a surrogate pair that UTF-8 cannot hold.
TEST(TakeManifestText, EachCharacterIsHeldEscapedOrTheRowIsLeftOutAndNamed) {
    using Written = std::optional<QByteArray>; // the character as written; none: left out
    const std::nullopt_t out = std::nullopt;
    struct Case {
        const char* name;
        char16_t unit;
        Written written[4]; // tsv, ljspeech, jsonl, kaldi
        const char* reason; // what a reason names
    };
    const Case cases[] = {
        {"NUL", u'\0', {"\\0", out, "\\u0000", out}, "a NUL character"},
        {"high surrogate", 0xD800, {out, out, "\\ud800", out}, "half of a UTF-16 surrogate pair"},
        {"low surrogate", 0xDC00, {out, out, "\\udc00", out}, "half of a UTF-16 surrogate pair"},
        {"LF", u'\n', {"\\n", out, "\\n", out}, "a line break (U+000A)"},
        {"CR", u'\r', {"\\r", out, "\\r", out}, "a line break (U+000D)"},
        {"VT", 0x0B, {"\x0B", out, "\\u000b", out}, "a line break (U+000B)"},
        {"FF", 0x0C, {"\x0C", out, "\\u000c", out}, "a line break (U+000C)"},
        {"FS", 0x1C, {"\x1C", out, "\\u001c", out}, "a line break (U+001C)"},
        {"GS", 0x1D, {"\x1D", out, "\\u001d", out}, "a line break (U+001D)"},
        {"RS", 0x1E, {"\x1E", out, "\\u001e", out}, "a line break (U+001E)"},
        {"NEL", 0x85, {"\xC2\x85", out, "\\u0085", out}, "a line break (U+0085)"},
        {"LINE SEPARATOR", 0x2028, {"\xE2\x80\xA8", out, "\\u2028", out}, "a line break (U+2028)"},
        {"PARAGRAPH SEPARATOR",
         0x2029,
         {"\xE2\x80\xA9", out, "\\u2029", out},
         "a line break (U+2029)"},
        {"TAB", u'\t', {"\\t", "\t", "\\t", "\t"}, ""},
        {"|", u'|', {"|", out, "|", "|"}, "a \"|\""},
        {"backslash", u'\\', {"\\\\", "\\", "\\\\", "\\"}, ""},
        {"SOH", 0x01, {"\x01", "\x01", "\\u0001", out}, "a control character (U+0001)"},
        {"NO-BREAK SPACE",
         0xA0,
         {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0", out},
         "white space other than a space or a tab (U+00A0)"},
        {"IDEOGRAPHIC SPACE",
         0x3000,
         {"\xE3\x80\x80", "\xE3\x80\x80", "\xE3\x80\x80", out},
         "white space other than a space or a tab (U+3000)"},
    };
    for (const Case& c : cases) {
        const ManifestEntry entry = EntryWithPrompt(QStringLiteral("a") + QChar(c.unit) + u'b');
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(std::string(c.name) + " in " + kFormatNames[f]);
            const QString reason = UnwritableReason(kFormats[f], entry);
            if (!c.written[f]) {
                EXPECT_TRUE(reason.startsWith("the prompt holds " + QLatin1String(c.reason)))
                    << reason.toStdString();
                continue;
            }
            EXPECT_EQ(reason, "");
            const QByteArray text =
                ManifestTexts(kFormats[f], {entry}, ManifestLayout::List).value(f == 3 ? 1 : 0);
            EXPECT_TRUE(text.endsWith(LineFor(kFormats[f], "a" + *c.written[f] + "b")))
                << text.toStdString();
        }
    }
}

// The take name and the sheet's title are held to the same: a half of a surrogate pair leaves
// the row out of every format that writes the field as UTF-8, and a line break in the take
// name leaves it out of LJSpeech.
TEST(TakeManifestText, TheNameAndTheSheetTitleAreCheckedToo) {
    ManifestEntry entry = EntryWithPrompt("a");
    entry.sheet = QStringLiteral("day") + QChar(0xD800);
    EXPECT_TRUE(UnwritableReason(ManifestFormat::Tsv, entry)
                    .startsWith("the sheet's title holds half of a UTF-16 surrogate pair"));
    EXPECT_EQ(UnwritableReason(ManifestFormat::JsonLines, entry), "");
    entry = EntryWithPrompt("a");
    entry.id = QStringLiteral("utt") + QChar(0x2028) + "01";
    EXPECT_EQ(UnwritableReason(ManifestFormat::LjSpeech, entry),
              "the take name holds a line break (U+2028), which LJSpeech's metadata.csv cannot "
              "hold");
}

// What Kaldi's readers take apart or refuse leaves a take out of kaldi alone: a "|" ending
// a path makes it a command, a leading "~" is refused by its data check, and a text of no
// words breaks readers of the text file; the path checked is the take's own, which wav.scp
// names.
TEST(TakeManifestText, KaldiLeavesOutWhatItsReadersMisread) {
    struct Case {
        const char* name;
        const char* prompt;
        const char* take;
        const char* reason;
    };
    const Case cases[] = {
        {"a|b", "x", "/t/ann/a|b.wav", "the take name holds a \"|\""},
        {"~a", "x", "/t/ann/~a.wav", "the take name begins with \"~\""},
        {"q", "", "/t/ann/q.wav", "the prompt is empty"},
        {"q", " \t ", "/t/ann/q.wav", "the prompt is empty"},
        {"q", "x", "/t/my takes/q.wav", "the take's path holds white space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManifestEntry entry = EntryWithPrompt(QString::fromUtf8(c.prompt));
        entry.name = QString::fromUtf8(c.name);
        entry.id = "ann-" + entry.name;
        entry.take = QString::fromUtf8(c.take);
        EXPECT_TRUE(UnwritableReason(ManifestFormat::Kaldi, entry).startsWith(c.reason))
            << UnwritableReason(ManifestFormat::Kaldi, entry).toStdString();
        if (entry.name != "a|b") {
            EXPECT_EQ(UnwritableReason(ManifestFormat::JsonLines, entry), "");
        }
    }
}

} // namespace
