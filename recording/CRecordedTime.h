#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class CTakeFolderWatch;
class CTakeVerdicts;

// How much one take folder holds: the sum of the lengths of its takes, as far as their verdicts
// are known. Kept up to date from the folder's watch (takes come, go and change) and the
// verdict store (a take is judged), one take at a time, so reading it costs nothing and no
// file is looked at for it: the store judges on its workers what it does not know yet.
// User-interface thread only.
class CRecordedTime : public QObject {
    Q_OBJECT

public:
    explicit CRecordedTime(CTakeVerdicts& verdicts, QObject* parent = nullptr);

    // Sums the takes of watch's folder from now on; null sums none. The same watch again
    // changes nothing.
    void Follow(std::shared_ptr<CTakeFolderWatch> watch);
    double Seconds() const { return m_total; }

    // "42.5 s", "12.3 min", "1.25 h": a number and its unit, joined by a no-break space.
    static QString Text(double seconds);

signals:
    // Seconds changed.
    void changed();

private:
    // Takes the length of name's take anew; true when it changed.
    bool Update(const QString& name);
    void OnTakesChanged(const QStringList& names);
    void OnJudged(const QString& path);

    CTakeVerdicts& m_verdicts;
    std::shared_ptr<CTakeFolderWatch> m_pWatch;
    QHash<QString, double> m_seconds; // by take name, of the takes whose verdict is known
    double m_total = 0;
};
