#include "ui/CTakeLine.h"

CTakeLine::CTakeLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

void CTakeLine::ShowTakeFile(const QString& fileName, const QString& folder) {
    const QString place = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString whole = fileName + QStringLiteral(" — ") + place;
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    setToolTip(whole);
    if (metrics.horizontalAdvance(whole) <= width) {
        setText(whole);
        return;
    }
    setText(metrics.elidedText(fileName, Qt::ElideMiddle, width) + u'\n' +
            metrics.elidedText(place, Qt::ElideMiddle, width));
}

void CTakeLine::ShowReason(const QString& reason) {
    setToolTip(QString());
    setText(reason);
}

void CTakeLine::ShowNothing() {
    ShowReason(QString());
}
