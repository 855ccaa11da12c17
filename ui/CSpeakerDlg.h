#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks who reads a workbook: a speaker id (letters, digits, '-' and '_', as IsSpeakerId takes
// it), offered as it stands. An empty answer means no speaker. OK is enabled only while the
// answer is empty or a speaker id; the line below the field says what is wrong with any other.
class CSpeakerDlg : public QDialog {
    Q_OBJECT

public:
    // workbook: the file name the question names; speaker: the id set now, or empty.
    CSpeakerDlg(const QString& workbook, const QString& speaker, QWidget* parent = nullptr);

    // The answer, without surrounding white space.
    QString Speaker() const;
    QLineEdit* Field() const { return m_pField; }
    QPushButton* OkButton() const { return m_pOk; }

private:
    void Check();

    QLineEdit* m_pField;
    QLabel* m_pProblem;
    QPushButton* m_pOk;
};
