/*
 * Asks for a speaker id in a modal form whose OK button follows the text. Each edit runs Check,
 * which tests the same trimmed text that Speaker returns, so an accepted answer is either empty or
 * an id that IsSpeakerId takes.
 */
#include "ui/CSpeakerDlg.h"

#include "check/SpeakerFolder.h"
#include "ui/DialogUnits.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Longer than any id, so an over-long answer shows as such instead of being cut.
constexpr int kFieldLength = 64;

// Plain text, since Qt would otherwise guess the format and could render a workbook name that
// looks like markup.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

CSpeakerDlg::CSpeakerDlg(const QString& workbook, const QString& speaker, QWidget* parent)
    : QDialog(parent), m_pField(new QLineEdit(speaker, this)),
      m_pProblem(PlainLabel(QString(), this)) {
    setFont(DialogFont());
    setWindowTitle(QStringLiteral("Speaker"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PlainLabel(
        QStringLiteral("Who reads %1? The takes go to a folder of that name in the take folder; "
                       "leave it empty for none.")
            .arg(workbook),
        this));
    m_pField->setMaxLength(kFieldLength);
    m_pField->selectAll();
    layout->addWidget(m_pField);
    layout->addWidget(m_pProblem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pField, &QLineEdit::textChanged, this, &CSpeakerDlg::Check);
    setMinimumWidth(DialogUnitsToPixels(0, 0, 200, 0).width());
    // The field got its text before textChanged was connected, so the first check is made by hand.
    // It must follow the creation of the button box, because Check uses m_pOk.
    Check();
}

QString CSpeakerDlg::Speaker() const {
    return m_pField->text().trimmed();
}

// An answer of blanks counts as empty and passes; 33 letters still fit the field, so they disable
// OK instead of being cut to a valid 32.
void CSpeakerDlg::Check() {
    const QString speaker = Speaker();
    const bool fits = speaker.isEmpty() || IsSpeakerId(speaker);
    m_pOk->setEnabled(fits);
    m_pProblem->setText(fits ? QString()
                             : QStringLiteral("A speaker id is 1 to 32 of a\u2013z, A\u2013Z, "
                                              "0\u20139, - and _, and not \"previous\"."));
}
