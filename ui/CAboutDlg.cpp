/*
 * Builds a fixed-size dialog wholly in its constructor: an icon, two lines of plain text and a
 * default button whose click accepts the dialog.
 */
#include "ui/CAboutDlg.h"

#include "ui/DialogUnits.h"
#include "ui/Resources.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kIconSize = 32;

// The parent owns the label and deletes it, so callers may ignore the result.
QLabel* CreateText(QWidget* parent, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    return label;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setFont(DialogFont());
    setWindowTitle("About " + ProgramShortName());
    setFixedSize(DialogUnitsToPixels(0, 0, 170, 62).size());

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIcon().pixmap(kIconSize, kIconSize));
    // Dialog units give just the corner; the size stays in pixels to match the pixmap requested
    // above.
    icon->setGeometry(
        QRect(DialogUnitsToPixels(14, 14, 20, 20).topLeft(), QSize(kIconSize, kIconSize)));
    CreateText(this, ProgramShortName() + " 1.0", DialogUnitsToPixels(42, 14, 114, 8));
    CreateText(this, "Spoken prompt recorder", DialogUnitsToPixels(42, 26, 114, 8));

    auto* ok = new QPushButton("Qirun", this);
    ok->setGeometry(DialogUnitsToPixels(113, 41, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
