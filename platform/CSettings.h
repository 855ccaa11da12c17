#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

class CUserMessages;

// The settings the program keeps between runs, in one INI file of its own. The file is read
// once, when the object is made, and only after it is known to be a regular file of at most
// kMaxFileSize bytes that opens without waiting (no link is followed and a FIFO is not
// waited on); the values are then held here. A write checks the file the same way, merges
// into it and checks that it reached the disk. When the file fails any of this the settings
// go on from what is held here (the defaults, when it could not be read) and are not kept;
// the user is told why once, through the messages of whoever holds the settings: a failed write
// at once, a failed read when TellProblem is called (the window calls it once it shows).
class CSettings {
public:
    // The most a settings file may hold; what the program keeps is a few lines per workbook.
    static constexpr qint64 kMaxFileSize = qint64(1) << 20;

    // The user's settings file: the application's organization and name under the user's
    // configuration folder ($XDG_CONFIG_HOME, else ~/.config), the place the window and the
    // command-line modes share.
    static QString UserFile();

    // messages: where a failure is told; it outlives the settings.
    CSettings(const QString& file, CUserMessages& messages);
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    QVariant Value(const QString& key, const QVariant& fallback = {}) const;
    bool Contains(const QString& key) const { return m_values.contains(key); }
    void SetValue(const QString& key, const QVariant& value);
    void Remove(const QString& key);

    // Why the settings are not kept, or an empty text while they are.
    const QString& Problem() const { return m_problem; }
    // Shows the problem to the user unless it was shown before.
    void TellProblem();

private:
    // Reads the file into m_values; a missing file is an empty one.
    void Read();
    // Writes key's value (a null one removes it) into the file and checks it; tells a failure.
    void Write(const QString& key, const QVariant& value);
    // The reason the file must not be read now, or an empty text; false for a missing file
    // in *exists.
    QString FileRefusal(bool* exists) const;
    void Fail(const QString& reason);

    QString m_file;
    CUserMessages& m_messages;
    QVariantMap m_values;
    QString m_problem;
    bool m_bTold = false;
};
