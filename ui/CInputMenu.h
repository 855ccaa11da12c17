#pragma once

#include "platform/CSourceWatch.h"

#include <QMenu>

#include <atomic>
#include <string>
#include <vector>

class CSettings;
class QActionGroup;
class QTimer;

// The "Input" submenu of the window menu: the sound server's sources by their descriptions (with
// the name after a description that several share),
// the default first, as radio items, the monitors of outputs last under a separator. It follows
// sources plugged and unplugged while it lives, and lists them again whenever it opens. The choice
// is remembered by the source's name; while the chosen source is not there, the default records and
// InputLine says so. While the list cannot be read (no sound server is running) it is read again
// every two seconds, and at once when a take connects, so that InputLine follows the server.
class CInputMenu : public QMenu {
    Q_OBJECT

public:
    // Lists the sources of server; the choice is kept in settings. Both outlive the menu.
    CInputMenu(CSoundServer& server, CSettings& settings, QWidget* parent = nullptr);

    // The name of the source takes are to record from: the chosen source while it is there,
    // else empty, the default.
    std::string Source() const;
    // What the take line says of the input: "Input: DESCRIPTION", and when the chosen source
    // is missing, that it is and that the default records instead ("Input: CHOSEN, the chosen
    // input, is not connected; recording from DEFAULT").
    QString InputLine() const;
    // Lists the sources anew.
    void Refresh();

signals:
    // The input the next take records from, or what InputLine says, may have changed.
    void InputChanged();

private:
    void Choose(int index);
    // The entry of the chosen source, or -1 when it is not there or none was chosen.
    int ChosenIndex() const;
    QString Label(std::size_t index) const;
    // What the menu and the take line say when no source is listed.
    QString NoSourceText() const;

    CSettings& m_settings;
    CSourceWatch m_watch;
    std::atomic<bool> m_bRefreshQueued{false};
    std::vector<SoundSource> m_sources;
    SoundFailure m_listFailure;
    QActionGroup* m_pGroup = nullptr;
    QTimer* m_pRetry; // a child: lists again while the list cannot be read
};
