#include "check/TakeManifest.h"

#include "check/CReplacingFile.h"
#include "check/TabSeparated.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

const QStringList kFormatNames{"tsv", "ljspeech", "jsonl", "kaldi"};

bool HasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// White space as Kaldi's tools split on it, byte by byte.
bool HasKaldiSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); });
}

QString LjSpeechReason(const ManifestEntry& entry) {
    if (entry.id.contains(u'|') || HasLineBreak(entry.id)) {
        return QStringLiteral("the take name holds a \"|\" or a line break, which LJSpeech's "
                              "metadata.csv cannot hold");
    }
    if (entry.prompt.contains(u'|') || HasLineBreak(entry.prompt)) {
        return QStringLiteral("the prompt holds a \"|\" or a line break, which LJSpeech's "
                              "metadata.csv cannot hold");
    }
    return {};
}

QString KaldiReason(const ManifestEntry& entry) {
    if (HasKaldiSpace(entry.id)) {
        return QStringLiteral("the take name holds white space, which a Kaldi utterance id "
                              "cannot hold");
    }
    if (HasKaldiSpace(entry.file)) {
        return QStringLiteral("the take's path holds white space, which Kaldi's wav.scp cannot "
                              "hold");
    }
    if (HasLineBreak(entry.prompt)) {
        return QStringLiteral("the prompt holds a line break, which Kaldi's text cannot hold");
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

QByteArray Tsv(const std::vector<ManifestEntry>& entries, bool takes) {
    QByteArray text = takes ? QByteArrayLiteral("file\tprompt\tseconds\tsheet\trow\tverdict\n")
                            : QByteArrayLiteral("file\tprompt\tsheet\trow\n");
    for (const ManifestEntry& entry : entries) {
        const QString row = QString::number(entry.row);
        text += takes ? TsvLine({entry.file, entry.prompt,
                                 QString::number(entry.verdict->seconds, 'f', 2), entry.sheet, row,
                                 entry.verdict->Text()})
                      : TsvLine({entry.file, entry.prompt, entry.sheet, row});
    }
    return text;
}

QByteArray LjSpeech(const std::vector<ManifestEntry>& entries) {
    QByteArray text;
    for (const ManifestEntry& entry : entries) {
        text += QStringList{entry.id, entry.prompt, entry.prompt}.join(u'|').toUtf8() + '\n';
    }
    return text;
}

// text as a JSON string: the quote, the backslash and the control characters escaped, a half
// of a surrogate pair as its \u escape, everything else as UTF-8.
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
        } else if (unit < 0x20 || QChar::isSurrogate(unit)) {
            json += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        } else {
            json += QString(QChar(unit)).toUtf8();
        }
    }
    return json + '"';
}

QByteArray JsonLines(const std::vector<ManifestEntry>& entries, bool takes) {
    QByteArray text;
    for (const ManifestEntry& entry : entries) {
        text += "{\"audio_filepath\": " + JsonString(entry.file);
        if (takes) {
            text += ", \"duration\": " +
                    QString::number(entry.verdict->seconds, 'g', QLocale::FloatingPointShortest)
                        .toUtf8();
        }
        text += ", \"text\": " + JsonString(entry.prompt) +
                ", \"sheet\": " + JsonString(entry.sheet) +
                ", \"row\": " + QByteArray::number(entry.row);
        if (takes) {
            text += ", \"verdict\": " + JsonString(entry.verdict->Text());
        }
        text += "}\n";
    }
    return text;
}

QList<QByteArray> Kaldi(std::vector<ManifestEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const ManifestEntry& a, const ManifestEntry& b) {
        return a.id.toUtf8() < b.id.toUtf8();
    });
    QByteArray wavScp;
    QByteArray text;
    for (const ManifestEntry& entry : entries) {
        const QByteArray id = entry.id.toUtf8();
        wavScp += id + ' ' + entry.file.toUtf8() + '\n';
        text += id + ' ' + entry.prompt.toUtf8() + '\n';
    }
    return {wavScp, text};
}

} // namespace

bool ManifestFormatNamed(const QString& name, ManifestFormat* format) {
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
    case ManifestFormat::JsonLines:
        break;
    }
    return {};
}

QStringList ManifestFiles(ManifestFormat format, const QString& output) {
    if (format != ManifestFormat::Kaldi) {
        return {output};
    }
    if (output.endsWith(u'/') || QFileInfo(output).isDir()) {
        const QString folder = output.endsWith(u'/') ? output : output + u'/';
        return {folder + QStringLiteral("wav.scp"), folder + QStringLiteral("text")};
    }
    return {output + QStringLiteral(".wav.scp"), output + QStringLiteral(".text")};
}

QList<QByteArray> ManifestTexts(ManifestFormat format, const std::vector<ManifestEntry>& entries,
                                bool takes) {
    switch (format) {
    case ManifestFormat::Tsv:
        return {Tsv(entries, takes)};
    case ManifestFormat::LjSpeech:
        return {LjSpeech(entries)};
    case ManifestFormat::JsonLines:
        return {JsonLines(entries, takes)};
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
