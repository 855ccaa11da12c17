#pragma once

#include "check/TakeManifest.h"

#include <QFileDialog>
#include <QString>

// The save dialog of the take list's export. Each format has a filter; the name it offers is
// the workbook's name with the chosen format's suffix (tsv: "day1.tsv") or, for a dataset
// folder, the workbook's name and the format ("day1-ljspeech"), and a change of format turns
// the typed name's ending into the new format's, so two formats never get one name. A folder
// named as the chosen format's folder, or holding its list, is chosen by Save, not entered.
class CExportSaveDialog : public QFileDialog {
    Q_OBJECT

public:
    CExportSaveDialog(QWidget* parent, const QString& folder, const QString& baseName,
                      ManifestFormat format);

    ManifestFormat Format() const { return m_format; }
    // The name offered for baseName in format: "day1.tsv", "day1-kaldi".
    static QString OfferedName(const QString& baseName, ManifestFormat format);
    // The filter of format, as the dialog lists it.
    static QString FilterOf(ManifestFormat format);

public slots:
    void accept() override;

private:
    void ChangeFormat(const QString& filter);

    ManifestFormat m_format;
};
