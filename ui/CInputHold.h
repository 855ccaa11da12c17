#pragma once

#include <QObject>

// While it lives, the user's input reaches none of the program's windows: keys, shortcuts,
// mouse buttons, the wheel and a close from the window system are dropped, so that nothing
// typed or clicked acts on the window (a take started, the window closed) while work the user
// began is under way and before its busy box shows. Painting and all else go on.
class CInputHold : public QObject {
public:
    CInputHold();
    CInputHold(const CInputHold&) = delete;
    CInputHold& operator=(const CInputHold&) = delete;
    ~CInputHold() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
