#include "ui/CTakeLine.h"

#include "ui/StaticText.h"

CTakeLine::CTakeLine(QWidget* parent) : QLabel(parent) {
    MakeStaticText(*this);
}

void CTakeLine::ShowTakeFile(const QString& fileName, const QString& folder,
                             const QString& verdict) {
    const QString place = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString whole = fileName + QStringLiteral(" — ") + place;
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    QString text = metrics.horizontalAdvance(whole) <= width
                       ? whole
                       : metrics.elidedText(fileName, Qt::ElideMiddle, width) + u'\n' +
                             metrics.elidedText(place, Qt::ElideMiddle, width);
    if (verdict.isEmpty()) {
        setToolTip(whole);
    } else {
        setToolTip(whole + u'\n' + verdict);
        text += u'\n' + metrics.elidedText(verdict, Qt::ElideRight, width);
    }
    setText(text);
}

void CTakeLine::ShowReason(const QString& reason) {
    setToolTip(QString());
    setText(reason);
}
