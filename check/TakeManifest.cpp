#include "check/TakeManifest.h"

#include "check/CReplacingFile.h"
#include "check/TabSeparated.h"

#include <QLocale>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// In the order of ManifestFormat's values, because ManifestFormatNamed casts the index found here:
// "jsonl" is at 2, which is JsonLines.
const QStringList kFormatNames{"tsv", "ljspeech", "jsonl", "kaldi"};

// A character that readers of lines split a line at: LF, CR, VT, FF, FS, GS, RS, NEL, LINE
// SEPARATOR and PARAGRAPH SEPARATOR (all that Python's str.splitlines splits on).
bool IsLineBreak(char16_t unit) {
    return (unit >= u'\n' && unit <= u'\r') || (unit >= 0x1C && unit <= 0x1E) || unit == 0x85 ||
           unit == 0x2028 || unit == 0x2029;
}

// White space as Kaldi's tools split on it, byte by byte.
bool IsKaldiSpace(char16_t unit) {
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// What a field of a format must not hold besides a half of a surrogate pair, which UTF-8
// cannot hold.
enum Refuses : unsigned {
    kNothingElse = 0,
    kNul = 1,
    kKaldiSpace = 2,
    kLineBreak = 4,
    kBar = 8,
    kControl = 16,    // a control character other than TAB, which Kaldi's text check rejects
    kOtherSpace = 32, // white space other than SPACE and TAB, which Kaldi's text check rejects
};

// One text a format writes: what it is called, and where it goes.
struct Field {
    const char* name; // "prompt", "take name"
    const QString& text;
    unsigned refuses;  // Refuses
    const char* where; // "LJSpeech's metadata.csv"
};

// The first character of the field's text that the field refuses, named; empty when there is
// none.
QString RefusedCharacter(const Field& field) {
    for (const QChar c : field.text) {
        const char16_t unit = c.unicode();
        if ((field.refuses & kNul) && unit == u'\0') {
            return QStringLiteral("a NUL character");
        }
        if ((field.refuses & kKaldiSpace) && IsKaldiSpace(unit)) {
            return QStringLiteral("white space");
        }
        if ((field.refuses & kLineBreak) && IsLineBreak(unit)) {
            return QStringLiteral("a line break (U+%1)")
                .arg(QString::number(unit, 16).toUpper().rightJustified(4, u'0'));
        }
        if ((field.refuses & kBar) && unit == u'|') {
            return QStringLiteral("a \"|\"");
        }
        if ((field.refuses & kOtherSpace) && c.isSpace() && unit != u' ' && unit != u'\t') {
            return QStringLiteral("white space other than a space or a tab (U+%1)")
                .arg(QString::number(unit, 16).toUpper().rightJustified(4, u'0'));
        }
        if ((field.refuses & kControl) && c.category() == QChar::Other_Control && unit != u'\t') {
            return QStringLiteral("a control character (U+%1)")
                .arg(QString::number(unit, 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return {};
}

// Why the first of fields that cannot be written as it is cannot; empty when all can.
QString FieldsReason(std::initializer_list<Field> fields) {
    for (const Field& field : fields) {
        if (!field.text.isValidUtf16()) {
            return QStringLiteral("the %1 holds half of a UTF-16 surrogate pair, which UTF-8 "
                                  "cannot hold")
                .arg(QLatin1String(field.name));
        }
        if (const QString character = RefusedCharacter(field); !character.isEmpty()) {
            return QStringLiteral("the %1 holds %2, which %3 cannot hold")
                .arg(QLatin1String(field.name), character, QLatin1String(field.where));
        }
    }
    return {};
}

// TSV escapes every other character it cannot hold as it is.
QString TsvReason(const ManifestEntry& entry) {
    return FieldsReason({{"take's path", entry.file, kNothingElse, ""},
                         {"prompt", entry.prompt, kNothingElse, ""},
                         {"sheet's title", entry.sheet, kNothingElse, ""}});
}

// metadata.csv escapes nothing: a "|" would split the line's fields, a line break the line.
QString LjSpeechReason(const ManifestEntry& entry) {
    const unsigned refuses = kNul | kLineBreak | kBar;
    const char* const where = "LJSpeech's metadata.csv";
    return FieldsReason(
        {{"take name", entry.id, refuses, where}, {"prompt", entry.prompt, refuses, where}});
}

// Kaldi reads a path ending in "|" as a command, an id or path holding white space as two
// fields, and its text check refuses a line break, a control character, white space but a
// space or a tab, and an utterance without words, on which readers of text files fail.
QString KaldiReason(const ManifestEntry& entry) {
    const unsigned refuses = kNul | kKaldiSpace | kLineBreak | kBar;
    const QString reason = FieldsReason(
        {{"take name", entry.id, refuses, "a Kaldi utterance id"},
         {"take's path", entry.take, refuses, "Kaldi's wav.scp"},
         {"prompt", entry.prompt, kNul | kLineBreak | kControl | kOtherSpace, "Kaldi's text"}});
    if (!reason.isEmpty()) {
        return reason;
    }
    if (entry.name.startsWith(u'~')) {
        return QStringLiteral("the take name begins with \"~\", which Kaldi's data check "
                              "refuses");
    }
    if (entry.prompt.trimmed().isEmpty()) {
        return QStringLiteral("the prompt is empty, and Kaldi's text needs words");
    }
    return {};
}

QByteArray TsvLine(const QStringList& cells) {
    QStringList escaped;
    for (const QString& cell : cells) {
        escaped << TabSeparatedCell(cell);
    }
    return escaped.join(u'\t').toUtf8() + '\n';
}

// The path a list gives a take: the link in a dataset folder, or the entry's file.
QString ListedPath(const ManifestEntry& entry, ManifestLayout layout) {
    return layout == ManifestLayout::Dataset ? DatasetAudioName(entry) : entry.file;
}

QByteArray Tsv(const std::vector<ManifestEntry>& entries, ManifestLayout layout) {
    const bool takes = layout != ManifestLayout::MissingList;
    QByteArray text =
        takes ? QByteArrayLiteral("file\tprompt\tseconds\tsheet\trow\tverdict\tspeaker\n")
              : QByteArrayLiteral("file\tprompt\tsheet\trow\tspeaker\n");
    for (const ManifestEntry& entry : entries) {
        const QString row = QString::number(entry.row);
        const QString path = ListedPath(entry, layout);
        text += takes
                    ? TsvLine({path, entry.prompt, QString::number(entry.verdict->seconds, 'f', 2),
                               entry.sheet, row, entry.verdict->Text(), entry.speaker})
                    : TsvLine({path, entry.prompt, entry.sheet, row, entry.speaker});
    }
    return text;
}

QByteArray LjSpeech(const std::vector<ManifestEntry>& entries) {
    QByteArray text;
    for (const ManifestEntry& entry : entries) {
        // The format has a field for the raw and one for the normalized transcription; the prompt
        // fills both.
        text += QStringList{entry.id, entry.prompt, entry.prompt}.join(u'|').toUtf8() + '\n';
    }
    return text;
}

// text as a JSON string: the quote, the backslash and the control characters escaped, a half
// of a surrogate pair and the line breaks beyond the control characters (NEL, U+2028, U+2029)
// as their \u escapes, so that no reader of lines splits an object, everything else as UTF-8.
QByteArray JsonString(const QString& text) {
    QByteArray json("\"");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1].unicode());
        if (pair) {
            json += text.mid(i++, 2).toUtf8();
        } else if (unit == u'"' || unit == u'\\') {
            json += '\\' + QByteArray(1, char(unit));
        } else if (unit == u'\n' || unit == u'\t' || unit == u'\r') {
            json += '\\' + QByteArray(1, TabSeparatedEscape(unit));
        } else if (unit < 0x20 || QChar::isSurrogate(unit) || IsLineBreak(unit)) {
            json += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        } else {
            json += QString(QChar(unit)).toUtf8();
        }
    }
    return json + '"';
}

QByteArray Seconds(const TakeVerdict& verdict) {
    return QString::number(verdict.seconds, 'g', QLocale::FloatingPointShortest).toUtf8();
}

// In a dataset folder, file_name is the link's path in the folder (Hugging Face's audiofolder)
// and audio_filepath the take's own (NeMo, which takes a path as it stands or joins it to the
// manifest's folder).
QByteArray JsonLines(const std::vector<ManifestEntry>& entries, ManifestLayout layout) {
    const bool takes = layout != ManifestLayout::MissingList;
    const bool dataset = layout == ManifestLayout::Dataset;
    QByteArray text;
    for (const ManifestEntry& entry : entries) {
        text += '{';
        if (dataset) {
            text += "\"file_name\": " + JsonString(DatasetAudioName(entry)) + ", ";
        }
        text += "\"audio_filepath\": " + JsonString(dataset ? entry.take : entry.file);
        if (takes) {
            text += ", \"duration\": " + Seconds(*entry.verdict);
        }
        text += ", \"text\": " + JsonString(entry.prompt) +
                ", \"speaker\": " + JsonString(entry.speaker) +
                ", \"sheet\": " + JsonString(entry.sheet) +
                ", \"row\": " + QByteArray::number(entry.row);
        if (takes) {
            text += ", \"verdict\": " + JsonString(entry.verdict->Text());
        }
        text += "}\n";
    }
    return text;
}

// Utterance ids begin with their speaker's id, so that the lines sorted by id are sorted by
// speaker too, as utt2spk and spk2utt must agree.
QList<QByteArray> Kaldi(std::vector<ManifestEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const ManifestEntry& a, const ManifestEntry& b) {
        return a.id.toUtf8() < b.id.toUtf8();
    });
    QByteArray wavScp;
    QByteArray text;
    QByteArray utt2spk;
    QByteArray utt2dur;
    std::map<QByteArray, QByteArray> spk2utt;
    for (const ManifestEntry& entry : entries) {
        const QByteArray id = entry.id.toUtf8();
        const QByteArray speaker = entry.speaker.toUtf8();
        wavScp += id + ' ' + entry.take.toUtf8() + '\n';
        text += id + ' ' + entry.prompt.toUtf8() + '\n';
        utt2spk += id + ' ' + speaker + '\n';
        utt2dur += id + ' ' + Seconds(*entry.verdict) + '\n';
        spk2utt[speaker] += ' ' + id;
    }
    QByteArray speakers;
    for (const auto& [speaker, ids] : spk2utt) {
        speakers += speaker + ids + '\n';
    }
    return {wavScp, text, utt2spk, speakers, utt2dur};
}

} // namespace

bool ManifestFormatNamed(const QString& name, ManifestFormat* format) {
    // The match is case-sensitive, and an unknown name leaves *format untouched.
    const qsizetype at = kFormatNames.indexOf(name);
    if (at < 0) {
        return false;
    }
    *format = ManifestFormat(at);
    return true;
}

QStringList ManifestFormatNames() {
    return kFormatNames;
}

QString UnwritableReason(ManifestFormat format, const ManifestEntry& entry) {
    switch (format) {
    case ManifestFormat::LjSpeech:
        return LjSpeechReason(entry);
    case ManifestFormat::Kaldi:
        return KaldiReason(entry);
    case ManifestFormat::Tsv:
        return TsvReason(entry);
    case ManifestFormat::JsonLines:
        break;
    }
    return {};
}

bool AlwaysDataset(ManifestFormat format) {
    return format != ManifestFormat::Tsv;
}

QStringList DatasetFileNames(ManifestFormat format) {
    switch (format) {
    case ManifestFormat::Tsv:
        return {QStringLiteral("metadata.tsv")};
    case ManifestFormat::LjSpeech:
        return {QStringLiteral("metadata.csv")};
    case ManifestFormat::JsonLines:
        return {QStringLiteral("metadata.jsonl")};
    case ManifestFormat::Kaldi:
        break;
    }
    return {QStringLiteral("wav.scp"), QStringLiteral("text"), QStringLiteral("utt2spk"),
            QStringLiteral("spk2utt"), QStringLiteral("utt2dur")};
}

bool DatasetLinksAudio(ManifestFormat format) {
    return format != ManifestFormat::Kaldi;
}

QString DatasetAudioName(const ManifestEntry& entry) {
    return QStringLiteral("wavs/") + entry.id + QStringLiteral(".wav");
}

QList<QByteArray> ManifestTexts(ManifestFormat format, const std::vector<ManifestEntry>& entries,
                                ManifestLayout layout) {
    switch (format) {
    case ManifestFormat::Tsv:
        return {Tsv(entries, layout)};
    case ManifestFormat::LjSpeech:
        return {LjSpeech(entries)};
    case ManifestFormat::JsonLines:
        return {JsonLines(entries, layout)};
    case ManifestFormat::Kaldi:
        break;
    }
    return Kaldi(entries);
}

bool SaveManifest(const QStringList& files, const QList<QByteArray>& texts, QString* error) {
    std::vector<std::unique_ptr<CReplacingFile>> saves;
    for (qsizetype i = 0; i < files.size(); ++i) {
        saves.push_back(std::make_unique<CReplacingFile>(files[i]));
        if (!saves.back()->Write(texts[i])) {
            *error = QStringLiteral("cannot write %1: %2").arg(files[i], saves.back()->Error());
            return false;
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        CReplacingFile& save = *saves[std::size_t(i)];
        if (!save.Commit()) {
            *error = QStringLiteral("cannot write %1: %2").arg(files[i], save.Error());
            return false;
        }
    }
    return true;
}
