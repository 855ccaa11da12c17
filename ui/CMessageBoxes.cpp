#include "ui/CMessageBoxes.h"

#include "ui/CRecordDlg.h"
#include "ui/Resources.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

// The main dialog while it is open, or null: what a message box stands over.
CRecordDlg* MainDialog() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<CRecordDlg*>(window);
        if (dialog && dialog->IsOpen()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// The text alone is handed over, so the box shows even once this object is gone.
void CMessageBoxes::Show(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    if (QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text] { ShowBox(text); }, Qt::QueuedConnection);
        return;
    }
    ShowBox(text);
}

void CMessageBoxes::ShowBox(const QString& text) {
    QMessageBox box(QMessageBox::Warning, LoadString(IDS_APP_TITLE), text, QMessageBox::Ok,
                    MainDialog());
    box.exec();
}
