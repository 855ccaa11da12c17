#pragma once

#include <QByteArray>

class TakeName;

// An advisory lock on the name of a take in its folder, held for as long as the object
// lives: a second lock on that name, from this program or another one, is refused.
// It is an empty file of the take's name in the folder's hidden ".recording" folder,
// locked with flock; releasing removes the file, and the folder once it is empty, so the
// take folder holds nothing of it between takes. A writer that dies leaves at most an
// empty unlocked file, which the next lock takes over.
class CTakeNameLock {
public:
    // folder: an open descriptor of take's folder; the lock holds take's lock name.
    CTakeNameLock(int folder, const TakeName& take);
    CTakeNameLock(const CTakeNameLock&) = delete;
    CTakeNameLock& operator=(const CTakeNameLock&) = delete;
    ~CTakeNameLock();

    // 0 while the lock is held; otherwise the reason as an errno value, EWOULDBLOCK when
    // another writer holds the name.
    int Error() const { return m_nError; }

private:
    bool TryLock();
    void Release();

    int m_nFolder;
    QByteArray m_name;
    int m_nLockFolder = -1;
    int m_nLockFile = -1;
    int m_nError = 0;
};
