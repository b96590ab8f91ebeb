#include "savelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace glossmere {

SaveLock::~SaveLock()
{
    unlock();
}

// Not a lock of the file itself: a handle open on it would make the rename
// of the new file over it fail, and a lock file beside it needs a folder
// that takes new files. A mutex named after the file's full path is the
// system's, freed when its holder ends, crashed or not; "Local" names are
// the session's, which is where the editor and fxt of one user run.
bool SaveLock::lock(const QString &path)
{
    unlock();
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
    // Hashed: a name has room for fewer characters than a path.
    const QByteArray hash =
        QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex();
    const std::wstring name = L"Local\\Glossmere.save." + QString::fromLatin1(hash).toStdWString();
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex)
        return false;
    // WAIT_ABANDONED: its holder ended without freeing it, and this one
    // holds it now.
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        ::CloseHandle(mutex);
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(mutex);
    return true;
}

void SaveLock::unlock()
{
    if (m_handle == invalid)
        return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    m_handle = invalid;
}

} // namespace glossmere
