/*
 * Serves settings from m_values, which the constructor fills once from an INI file; a change goes
 * into the map first and then, through Write, into the file. Read and Write both ask FileRefusal
 * before QSettings opens the path. Once Fail has set m_problem nothing clears it, so Write leaves
 * the file alone from then on while the map keeps working.
 */
#include "platform/CSettings.h"

#include "platform/CUserMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNotRegular = QStringLiteral("is not a regular file");
const QString kTooLarge = QStringLiteral("is too large");
const QString kUnreadable = QStringLiteral("cannot be read");
const QString kUnwritable = QStringLiteral("cannot be written");

} // namespace

QString CSettings::UserFile() {
    return QStringLiteral("%1/%2/%3.conf")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
             QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

CSettings::CSettings(const QString& file, CUserMessages& messages)
    : m_file(file), m_messages(messages) {
    Read();
}

QVariant CSettings::Value(const QString& key, const QVariant& fallback) const {
    return m_values.value(key, fallback);
}

void CSettings::SetValue(const QString& key, const QVariant& value) {
    m_values.insert(key, value);
    Write(key, value);
}

void CSettings::Remove(const QString& key) {
    if (m_values.remove(key) > 0) {
        Write(key, QVariant());
    }
}

void CSettings::TellProblem() {
    if (!m_problem.isEmpty() && !m_bTold) {
        m_bTold = true;
        m_messages.Show(m_problem);
    }
}

// Opened without following a link and without waiting for a writer, so that neither a link to
// a device nor a FIFO in the file's place is read; a folder that is a file holds none.
QString CSettings::FileRefusal(bool* exists) const {
    *exists = true;
    const QByteArray name = QFile::encodeName(m_file);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since lstat below may overwrite errno.
        const int error = errno;
        struct stat link {};
        if (error == ENOENT || error == ENOTDIR) {
            *exists = false;
            return {};
        }
        // O_NOFOLLOW makes open fail with ELOOP when the name itself is a link. A socket cannot be
        // opened either, so lstat looks at the type without opening, to tell it from a regular
        // file that may not be read.
        return error == ELOOP || (::lstat(name.constData(), &link) == 0 && !S_ISREG(link.st_mode))
                   ? kNotRegular
                   : kUnreadable;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known) {
        return kUnreadable;
    }
    // A folder opens for reading without an error, so the type is checked here too.
    if (!S_ISREG(status.st_mode)) {
        return kNotRegular;
    }
    // A file of exactly 1048576 bytes passes; one byte more is too large.
    return status.st_size > kMaxFileSize ? kTooLarge : QString();
}

void CSettings::Read() {
    bool exists = false;
    if (const QString refusal = FileRefusal(&exists); !refusal.isEmpty()) {
        Fail(refusal);
        return;
    }
    if (!exists) {
        return;
    }
    const QSettings file(m_file, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        Fail(kUnreadable);
        return;
    }
    for (const QString& key : file.allKeys()) {
        m_values.insert(key, file.value(key));
    }
}

// Once the settings are not kept, nothing more is written: what is held here goes on.
void CSettings::Write(const QString& key, const QVariant& value) {
    if (!m_problem.isEmpty()) {
        return;
    }
    bool exists = false;
    if (const QString refusal = FileRefusal(&exists); !refusal.isEmpty()) {
        Fail(refusal);
        return;
    }
    // Opened anew for each write, so keys that others put into the file since Read stay there;
    // only this key changes.
    QSettings file(m_file, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        Fail(kUnreadable);
        return;
    }
    if (value.isNull()) {
        file.remove(key);
    } else {
        file.setValue(key, value);
    }
    // setValue changes only what QSettings holds; sync writes it out, so that status can tell a
    // failed write.
    file.sync();
    if (file.status() != QSettings::NoError) {
        Fail(kUnwritable);
    }
    TellProblem();
}

void CSettings::Fail(const QString& reason) {
    // One arg call takes both texts, so a %2 in the file's name is not replaced by the reason.
    m_problem =
        QStringLiteral("the settings file %1 %2; settings are not kept").arg(m_file, reason);
}
