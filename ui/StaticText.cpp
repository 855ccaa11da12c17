/*
 * Turns off QLabel's guessing at markup, its vertical centring and single-line layout.
 */
#include "ui/StaticText.h"

#include <QLabel>

void MakeStaticText(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setWordWrap(true);
}
