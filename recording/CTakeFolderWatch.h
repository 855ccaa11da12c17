#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

// Which takes a take folder holds: the names NAME whose file NAME.wav lies in it, kept up to
// date by a file-system watch on the folder (files recorded, deleted or copied in while the
// program runs), and the name of the take running there, whose file is not complete yet.
// Each take file but the running one is watched too, so a take written over in place is told
// as changed without anyone looking at the file. One watch serves every list of a session
// whose takes go to the folder (CTakeFolderWatches). User-interface thread only.
class CTakeFolderWatch : public QObject {
    Q_OBJECT

public:
    // Watches folder, an absolute path without a trailing separator.
    explicit CTakeFolderWatch(const QString& folder);

    const QString& Folder() const { return m_strFolder; }
    // The folder holds NAME.wav and no take of that name runs.
    bool IsDone(const QString& name) const;
    bool IsRunning(const QString& name) const { return !name.isEmpty() && name == m_strRunning; }
    // The names of the takes in the folder, as file names less ".wav", and of the running one.
    const QSet<QByteArray>& Present() const { return m_present; }
    const QString& Running() const { return m_strRunning; }
    // The take of name runs and the folder held NAME.wav when it started: that earlier take is
    // kept (in previous/) whatever becomes of this one.
    bool IsRetaking(const QString& name) const { return IsRunning(name) && m_bEarlierKept; }
    // The take of name started (empty: the running take ended). Its file is looked at again
    // at once, and the folder watched again should the take have made it anew.
    void SetRunningTake(const QString& name);
    // Reads the folder now rather than when the watch next reports.
    void Rescan();

signals:
    // The names whose state or file may have changed.
    void takesChanged(const QStringList& names);

private:
    void Watch();
    void Recheck(const QString& name);
    // Watches the take files present that are not watched yet, but the running take's.
    void WatchFiles();
    void OnFileChanged(const QString& path);
    void StopWatchingFile(const QString& name);

    QString m_strFolder;
    QFileSystemWatcher m_watcher;
    QTimer m_rescan;            // one read of the folder for a burst of changes
    QSet<QByteArray> m_present; // file names less ".wav"
    QSet<QByteArray> m_watched; // the names of those whose file is watched
    QSet<QString> m_written;    // the names whose file changed since the last rescan
    QString m_strRunning;
    bool m_bEarlierKept = false; // the running take's name had a file when it started
};
