#pragma once

#include <QString>
#include <QStringList>

// What the program would show the user in a message box, collected instead of shown:
// install CollectMessage with SetUserMessageHandler and read g_messages.
inline QStringList g_messages;

inline void CollectMessage(const QString& text) {
    g_messages << text;
}
