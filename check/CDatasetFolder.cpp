/*
 * Writes a manifest's list files into a dataset folder, with a symbolic link in wavs for each
 * entry where the format needs them. Write runs its steps in order, and an error text from one,
 * empty on success, stops those after it: refuse the folder, make it, check the output files, make
 * the links, save the lists. IsTakeLink decides both which existing names may be replaced or
 * removed and which targets may be linked, so links made here are recognised at the next export.
 * The work on links goes through one open descriptor of the audio folder.
 */
#include "check/CDatasetFolder.h"

#include "check/OutputRefusal.h"
#include "wave/FolderEntries.h"
#include "wave/RandomName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kAudioFolder[] = "wavs";
constexpr char kTemporaryPrefix[] = ".sonimer-";
// A link's target is read whole or not at all: longer targets are no take's.
constexpr std::size_t kLongestTarget = 4096;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a symbolic link in the open folder points at; empty when name is no link.
QByteArray LinkTarget(int folder, const char* name) {
    QByteArray target(kLongestTarget, '\0');
    // readlinkat neither ends the text with a null nor tells that it was cut, so a result that
    // fills the buffer counts as no link: 4095 bytes pass, 4096 do not.
    const ssize_t length = ::readlinkat(folder, name, target.data(), kLongestTarget);
    if (length < 0 || std::size_t(length) >= kLongestTarget) {
        return {};
    }
    target.truncate(length);
    return target;
}

// Opens the folder's audio folder, making it when missing; a link there is refused.
int OpenAudioFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder + u'/' + QLatin1String(kAudioFolder));
    // EEXIST also comes for a file or a link of that name; the open below refuses both, and errno
    // is left for the caller's message.
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) {
        return -1;
    }
    return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Puts a link to target under name in the open folder in one step, through a temporary name.
bool ReplaceLink(int folder, const QByteArray& target, const QByteArray& name) {
    QByteArray temporary;
    const int made = UnderRandomName(
        kTemporaryPrefix,
        [&](const QByteArray& candidate) {
            return ::symlinkat(target.constData(), folder, candidate.constData());
        },
        &temporary);
    if (made < 0) {
        return false;
    }
    if (::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        // unlinkat may change errno, and the caller reports why the rename failed.
        const int error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        errno = error;
        return false;
    }
    return true;
}

} // namespace

// A take folder that does not exist has no canonical path and leaves m_takeFolder empty;
// IsTakeLink then accepts nothing.
CDatasetFolder::CDatasetFolder(QString folder, QString workbook, QString takeFolder)
    : m_folder(std::move(folder)), m_workbook(std::move(workbook)),
      m_takeFolder(takeFolder.isEmpty() ? QString() : QFileInfo(takeFolder).canonicalFilePath()) {}

bool CDatasetFolder::Write(ManifestFormat format, const QList<QByteArray>& texts,
                           const std::vector<ManifestEntry>& entries, QString* error) const {
    *error = Refusal(format);
    if (error->isEmpty()) {
        *error = MakeFolder();
    }
    QStringList files;
    for (const QString& name : DatasetFileNames(format)) {
        files << m_folder + u'/' + name;
    }
    if (error->isEmpty()) {
        *error = OutputRefusal(files, m_workbook, m_takeFolder);
    }
    if (error->isEmpty() && DatasetLinksAudio(format)) {
        *error = WriteLinks(entries);
    }
    // The lists come last, so a refused or failed link leaves the earlier ones untouched.
    return error->isEmpty() && SaveManifest(files, texts, error);
}

QString CDatasetFolder::Refusal(ManifestFormat format) const {
    struct stat named {};
    const QByteArray path = QFile::encodeName(m_folder);
    // lstat looks at the name itself, so a link to a folder is refused as well; a missing folder
    // passes and is made later.
    if (::lstat(path.constData(), &named) == 0 && !S_ISDIR(named.st_mode)) {
        return S_ISLNK(named.st_mode)
                   ? QStringLiteral("%1 is a link; the dataset is not written there").arg(m_folder)
                   : QStringLiteral("%1 is not a folder; the dataset is not written over it")
                         .arg(m_folder);
    }
    const QFileInfo info(m_folder);
    // A folder still to be made has no canonical path, so its parent's is resolved and the name
    // added: with /data/new a link to /takes, /data/new/set becomes /takes/set.
    const QString canonical =
        info.exists() ? info.canonicalFilePath()
                      : QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
    // The added slash keeps /takes-old from counting as inside /takes.
    if (!m_takeFolder.isEmpty() &&
        (canonical == m_takeFolder || canonical.startsWith(m_takeFolder + u'/'))) {
        return QStringLiteral("%1 is inside the take folder %2; the dataset is not written there")
            .arg(m_folder, m_takeFolder);
    }
    for (const ManifestFormat other : {ManifestFormat::Tsv, ManifestFormat::LjSpeech,
                                       ManifestFormat::JsonLines, ManifestFormat::Kaldi}) {
        const QString list = DatasetFileNames(other).constFirst();
        // The same format's list is allowed, so an export can be repeated into its folder.
        if (other != format &&
            ::lstat(QFile::encodeName(m_folder + u'/' + list).constData(), &named) == 0) {
            return QStringLiteral("%1 holds another format's %2; each format goes to a folder of "
                                  "its own")
                .arg(m_folder, list);
        }
    }
    return {};
}

QString CDatasetFolder::MakeFolder() const {
    if (::mkdir(QFile::encodeName(m_folder).constData(), 0777) != 0 && errno != EEXIST) {
        return QStringLiteral("cannot make %1: %2").arg(m_folder, SystemError(errno));
    }
    return {};
}

// A link this program makes: the absolute path of a take file in the take folder or a
// speaker's folder in it.
bool CDatasetFolder::IsTakeLink(const QByteArray& target) const {
    // Only the text is compared, so a link whose take is gone is still recognised. The dot parts
    // are refused because /takes/../other/a.wav starts with the take folder and yet leaves it. An
    // empty target, LinkTarget's answer for a file that is no link, fails too.
    const QString path = QFile::decodeName(target);
    return !m_takeFolder.isEmpty() && path.startsWith(m_takeFolder + u'/') &&
           path.endsWith(QLatin1String(".wav")) && !path.contains(QLatin1String("/../")) &&
           !path.contains(QLatin1String("/./"));
}

QString CDatasetFolder::WriteLinks(const std::vector<ManifestEntry>& entries) const {
    const int folder = OpenAudioFolder(m_folder);
    const QString audioFolder = m_folder + u'/' + QLatin1String(kAudioFolder);
    if (folder < 0) {
        return QStringLiteral("cannot open %1: %2").arg(audioFolder, SystemError(errno));
    }
    QString error;
    QSet<QByteArray> listed;
    for (const ManifestEntry& entry : entries) {
        const QByteArray name = QFile::encodeName(QFileInfo(DatasetAudioName(entry)).fileName());
        const QByteArray target = QFile::encodeName(entry.take);
        listed.insert(name);
        struct stat named {};
        const bool exists = ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0;
        const QByteArray old = exists ? LinkTarget(folder, name.constData()) : QByteArray();
        if (exists && !IsTakeLink(old)) {
            error = QStringLiteral("%1/%2 is not a link this program made; it is left as it is")
                        .arg(audioFolder, QFile::decodeName(name));
            // Leaves the loop instead of returning, so the descriptor is closed below.
            break;
        }
        if (!IsTakeLink(target)) {
            error = QStringLiteral("%1 is not in the take folder; no link is made to it")
                        .arg(entry.take);
            break;
        }
        // A link that already points at the take is left alone; for a missing name old is empty
        // and differs from any accepted target.
        if (old != target && !ReplaceLink(folder, target, name)) {
            error = QStringLiteral("cannot link %1/%2: %3")
                        .arg(audioFolder, QFile::decodeName(name), SystemError(errno));
            break;
        }
    }
    // The clean-up waits until every entry has gone through: after a break, listed is incomplete
    // and links still wanted would be removed.
    if (error.isEmpty()) {
        ForEachFolderEntry(folder, [&](const char* name) {
            if (error.isEmpty() && !listed.contains(QByteArray(name)) &&
                IsTakeLink(LinkTarget(folder, name)) && ::unlinkat(folder, name, 0) != 0) {
                error = QStringLiteral("cannot remove the earlier link %1/%2: %3")
                            .arg(audioFolder, QFile::decodeName(name), SystemError(errno));
            }
        });
    }
    ::close(folder);
    return error;
}
