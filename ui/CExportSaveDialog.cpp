/*
 * Runs Qt's save dialog over four export formats, one naming a file and the others a folder. A
 * single table ties each format to its filter text and name ending, and the filter list, the
 * offered names and the reading back of a picked filter all go through it. m_format follows the
 * picked filter; the default suffix, the rewriting of the typed name and what Save does depend on
 * it.
 */
#include "ui/CExportSaveDialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The filter of each format, in the order of ManifestFormatNames, and the ending of its name:
// a file's suffix, or the folder name's last part.
struct FormatName {
    ManifestFormat format;
    const char* filter;
    const char* ending;
};
const FormatName kNames[] = {
    {ManifestFormat::Tsv, "Tab-separated list (*.tsv)", ".tsv"},
    {ManifestFormat::LjSpeech, "LJSpeech dataset folder (*-ljspeech)", "-ljspeech"},
    {ManifestFormat::JsonLines, "JSON lines dataset folder for NeMo and Hugging Face (*-jsonl)",
     "-jsonl"},
    {ManifestFormat::Kaldi, "Kaldi data folder (*-kaldi)", "-kaldi"},
};

// A format missing from the table gets the first row, the tab-separated list.
const FormatName& NameOf(ManifestFormat format) {
    for (const FormatName& each : kNames) {
        if (each.format == format) {
            return each;
        }
    }
    return kNames[0];
}

// name less the ending of any format.
QString BaseOf(QString name) {
    // At most one ending comes off: "day1-kaldi" gives "day1", and "day1.tsv-kaldi" gives
    // "day1.tsv". A name with no known ending comes back whole.
    for (const FormatName& each : kNames) {
        if (name.endsWith(QLatin1String(each.ending))) {
            name.chop(qsizetype(qstrlen(each.ending)));
            break;
        }
    }
    return name;
}

} // namespace

CExportSaveDialog::CExportSaveDialog(QWidget* parent, const QString& folder,
                                     const QString& baseName, ManifestFormat format)
    : QFileDialog(parent, QStringLiteral("Export the take list"), folder), m_format(format) {
    QStringList filters;
    for (const FormatName& each : kNames) {
        filters << QString::fromLatin1(each.filter);
    }
    setNameFilters(filters);
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    selectNameFilter(FilterOf(format));
    setDefaultSuffix(format == ManifestFormat::Tsv ? QStringLiteral("tsv") : QString());
    selectFile(OfferedName(baseName, format));
    connect(this, &QFileDialog::filterSelected, this, &CExportSaveDialog::ChangeFormat);
}

QString CExportSaveDialog::OfferedName(const QString& baseName, ManifestFormat format) {
    return baseName + QLatin1String(NameOf(format).ending);
}

QString CExportSaveDialog::FilterOf(ManifestFormat format) {
    return QString::fromLatin1(NameOf(format).filter);
}

// Going from tsv to Kaldi empties the default suffix, cuts "day1.tsv" to "day1" and selects
// "day1-kaldi". A filter text not in the table leaves m_format as it was.
void CExportSaveDialog::ChangeFormat(const QString& filter) {
    for (const FormatName& each : kNames) {
        if (filter == QLatin1String(each.filter)) {
            m_format = each.format;
        }
    }
    setDefaultSuffix(m_format == ManifestFormat::Tsv ? QStringLiteral("tsv") : QString());
    const QStringList typed = selectedFiles();
    const QString name = typed.isEmpty() ? QString() : QFileInfo(typed.first()).fileName();
    if (!name.isEmpty()) {
        selectFile(OfferedName(BaseOf(name), m_format));
    }
}

// A tsv list gets its suffix when typed without one (the default suffix); a dataset folder is
// taken as it is typed.
void CExportSaveDialog::accept() {
    const QStringList typed = selectedFiles();
    if (typed.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QString chosen = typed.first();
    const QFileInfo info(chosen);
    if (m_format == ManifestFormat::Tsv) {
        QFileDialog::accept();
        return;
    }
    // QFileDialog::accept would enter an existing folder instead of choosing it, so a real folder
    // with the format's ending, or with the format's first file inside, ends the dialog through
    // QDialog::accept. constFirst needs DatasetFileNames to give at least one name for such a
    // format.
    const bool datasetFolder =
        info.isDir() && !info.isSymLink() &&
        (chosen.endsWith(QLatin1String(NameOf(m_format).ending)) ||
         QFileInfo::exists(chosen + u'/' + DatasetFileNames(m_format).constFirst()));
    if (!info.exists() || datasetFolder) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}
