#pragma once

#include <QObject>

// Tells whatever shows the progress of a list, and the earlier takes of its current row, that
// it may have changed: the takes of a list, the row chosen, or the list shown. One for each
// session (CRecordingSession), which hands it to its lists' marks and to the dialog's review
// panel; user-interface thread only.
class CReviewEvents : public QObject {
    Q_OBJECT

signals:
    void changed();
};
