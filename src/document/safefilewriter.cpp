#include "safefilewriter.h"

#include "directoryflags.h"
#include "documenterror.h"
#include "mountpoints.h"
#include "nativefile.h"
#include "savelock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace glossmere {

namespace {

constexpr qsizetype chunkSize = 1 << 20;
// Short, so that beside a file with the longest name the file system
// allows there is still room for the name of its replacement.
const QString shortPrefix = QStringLiteral(".gls");

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes bytes whole. A short write is followed by another for the rest:
// when the disk is full or the file at its size limit, that one fails with
// the system's reason, which a short count does not give.
bool writeWhole(NativeFile &file, QByteArrayView bytes, NativeError *error)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const qsizetype length = std::min(chunkSize, bytes.size() - done);
        const qint64 written = file.write(bytes.data() + done, length, error);
        if (written < 0)
            return false;
        if (written == 0) {
            *error = NativeError{NativeError::Other, systemText(EIO)};
            return false;
        }
        done += static_cast<qsizetype>(written);
    }
    return true;
}

// Copies from to its end into to, both from where they stand. readFailed
// tells a failure of reading from a failure of writing.
bool copyAll(NativeFile &from, NativeFile &to, NativeError *error, bool *readFailed = nullptr)
{
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = from.read(buffer.data(), buffer.size(), error);
        if (n < 0) {
            if (readFailed)
                *readFailed = true;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeWhole(to, QByteArrayView(buffer.constData(), n), error))
            return false;
    }
}

// A file system without owners or permissions (FAT through FUSE) has no
// fchown() or fchmod(): there is nothing to keep, as on Windows.
bool keepsNoPermissions(const NativeError &error)
{
    return error.text == systemText(ENOSYS) || error.text == systemText(EOPNOTSUPP);
}

// Why a file cannot have the mode it had: mode is what it had, now what the
// system left of it.
QString modeNotKeptText(uint mode, uint now)
{
    const uint lost = mode & ~now;
    if (lost & 02000)
        return QStringLiteral("Its set-group-ID bit cannot be kept");
    if (lost & 04000)
        return QStringLiteral("Its set-user-ID bit cannot be kept");
    return QStringLiteral("Its permissions cannot be kept");
}

} // namespace

class SafeFileWriter::Way
{
public:
    virtual ~Way() = default;
    virtual void write(QByteArrayView bytes) = 0;
    virtual void commit() = 0;

    std::function<void()> check;

protected:
    // Takes the lock of target and runs the check, if any; the lock is held
    // until the way is done. What the check throws goes to the caller.
    void lockAndCheck(const QString &target)
    {
        m_lock.lock(target);
        if (check)
            check();
    }

private:
    SaveLock m_lock;
};

namespace {

// A new file beside the old one, renamed over it at the end.
class Replacement : public SafeFileWriter::Way
{
public:
    // Creates the new file for path, whose links lead to target; old is
    // the existing file there, if any. Returns nothing where the new file
    // cannot be made to be the old one, with *refusal set when the folder
    // refused it.
    static std::unique_ptr<Replacement> open(const QString &path, const QString &target,
                                             const std::optional<NativeFileInfo> &old,
                                             NativeError *refusal);
    ~Replacement() override;

    void write(QByteArrayView bytes) override;
    void commit() override;

private:
    Replacement(const QString &path, const QString &target,
                const std::optional<NativeFileInfo> &old)
        : m_path(path), m_target(target), m_old(old)
    {
    }
    // Takes the old file's owner, group and mode; false where the owner
    // and group cannot be given.
    bool takeOverOwnerAndMode();
    void checkMode();
    [[noreturn]] void fail(const DocumentError &error);
    void discard();

    QString m_path;
    QString m_target;
    std::optional<NativeFileInfo> m_old;
    NativeFile m_file;
    QString m_temporaryPath;
    bool m_keepsPermissions = true;
};

std::unique_ptr<Replacement> Replacement::open(const QString &path, const QString &target,
                                               const std::optional<NativeFileInfo> &old,
                                               NativeError *refusal)
{
    std::unique_ptr<Replacement> way(new Replacement(path, target, old));
    NativeError error;
    // Readable by its owner alone until it takes the old file's mode: what
    // is written may not be for everyone. A file that is new gets what new
    // files get.
    if (!way->m_file.createUnique(QFileInfo(target).path(), shortPrefix, old.has_value(),
                                  &way->m_temporaryPath, &error)) {
        if (old && error.cause == NativeError::Denied) {
            *refusal = error;
            return nullptr;
        }
        throw DocumentError::cannotCreate(path, error.text);
    }
    if (old && !way->takeOverOwnerAndMode()) {
        way->discard();
        return nullptr;
    }
    return way;
}

bool Replacement::takeOverOwnerAndMode()
{
    NativeError error;
    // Only root may give a file away, and others only to a group of their
    // own; such a file is saved in place instead, where it keeps both.
    if (!m_file.setOwner(*m_old, &error)) {
        if (error.cause == NativeError::Denied)
            return false;
        if (!keepsNoPermissions(error))
            fail(DocumentError::cannotCreate(m_path, error.text));
        m_keepsPermissions = false;
    }
    // The owner first: a change of owner clears set-user-ID and set-group-ID.
    // A file system that gives every file one mode may refuse to be asked
    // for it: there is nothing to keep where the new file has it already.
    if (m_keepsPermissions && !m_file.setMode(*m_old, &error)) {
        if (!keepsNoPermissions(error) && m_file.info().mode != m_old->mode)
            fail(DocumentError::cannotCreate(m_path, error.text));
        m_keepsPermissions = false;
    }
    if (m_keepsPermissions)
        checkMode();
    return true;
}

void Replacement::checkMode()
{
    // The system drops set-group-ID without a word for a group the saver
    // is not in. Written over in place, the file would lose it as well:
    // writing clears it for such a writer.
    const NativeFileInfo now = m_file.info();
    if (now.owner != m_old->owner || now.group != m_old->group || now.mode != m_old->mode)
        fail(DocumentError::cannotCreate(m_path, modeNotKeptText(m_old->mode, now.mode)));
}

Replacement::~Replacement()
{
    discard();
}

void Replacement::discard()
{
    if (m_temporaryPath.isEmpty())
        return;
    m_file.close();
    NativeFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
}

void Replacement::fail(const DocumentError &error)
{
    discard();
    throw error;
}

void Replacement::write(QByteArrayView bytes)
{
    NativeError error;
    if (!writeWhole(m_file, bytes, &error))
        fail(DocumentError::streamWrite(error.text));
}

void Replacement::commit()
{
    NativeError error;
    if (m_old && m_keepsPermissions) {
        // Writing clears set-user-ID and set-group-ID of a file whose writer
        // is not root: they are set again, and must be there.
        if (!m_file.setMode(*m_old, &error))
            fail(DocumentError::cannotCreate(m_path, error.text));
        checkMode();
    }
    // The bytes must be on the disk before the name is: a crash in between
    // would leave the name on an empty file otherwise.
    if (!m_file.sync(&error))
        fail(DocumentError::streamWrite(error.text));
    // Closed before the rename, which Windows refuses for an open file;
    // the last chance for a network file system to report a failed write.
    if (!m_file.close(&error))
        fail(DocumentError::streamWrite(error.text));
    try {
        lockAndCheck(m_target);
    } catch (...) {
        discard();
        throw;
    }
    if (!NativeFile::replace(m_temporaryPath, m_target, &error))
        fail(DocumentError::cannotCreate(m_path, error.text));
    m_temporaryPath.clear();
}

// The old file written over, after a copy of its old content is safe.
class InPlace : public SafeFileWriter::Way
{
public:
    // copyBeside: whether the copy may go into the file's folder, which
    // keeps its files from being removed otherwise. refusal is why a new
    // file could not be made there, if it could not.
    InPlace(const QString &path, const QString &target, bool copyBeside,
            const NativeError &refusal);
    ~InPlace() override;

    void write(QByteArrayView bytes) override;
    void commit() override;

private:
    bool makeCopy(const QString &folder, NativeError *error);
    // Writing clears set-user-ID and set-group-ID of a file whose writer is
    // not root: sets them again where the system lets it.
    void setOldMode();
    // Puts the old content back; keeps the copy when that fails.
    bool restore(NativeError *error);
    void removeCopy();
    // Before the first byte goes over the file.
    void checkBeforeWriting();
    [[noreturn]] void fail(const DocumentError &error);

    QString m_path;
    QString m_target;
    NativeFile m_file;
    NativeFileInfo m_old;
    qint64 m_written = 0;
    NativeFile m_copy;
    QString m_copyPath;
    bool m_touched = false;
    bool m_done = false;
};

InPlace::InPlace(const QString &path, const QString &target, bool copyBeside,
                 const NativeError &refusal)
    : m_path(path), m_target(target)
{
    NativeError error;
    if (!m_file.openForUpdate(target, &error))
        throw DocumentError::cannotCreate(path, error.text);
    m_old = m_file.info();

    // Beside the file where the folder takes it, so that the copy stays on
    // the same disk; else with the user's own files.
    QStringList folders;
    if (copyBeside)
        folders += QFileInfo(target).path();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        folders += cache;
    NativeError firstRefusal = refusal;
    for (const QString &folder : folders) {
        if (makeCopy(folder, &error))
            break;
        if (firstRefusal.text.isEmpty())
            firstRefusal = error;
    }
    if (m_copyPath.isEmpty())
        throw DocumentError::cannotCreate(path, firstRefusal.text.isEmpty() ? systemText(EACCES)
                                                                            : firstRefusal.text);

    bool readFailed = false;
    if (!copyAll(m_file, m_copy, &error, &readFailed)) {
        removeCopy();
        throw readFailed ? DocumentError::cannotRead(path, error.text)
                         : DocumentError::streamWrite(error.text);
    }
    if (!m_copy.sync(&error)) {
        removeCopy();
        throw DocumentError::streamWrite(error.text);
    }
    if (!m_file.seek(0, &error)) {
        removeCopy();
        throw DocumentError::cannotCreate(path, error.text);
    }
}

bool InPlace::makeCopy(const QString &folder, NativeError *error)
{
    if (!QDir().mkpath(folder)) {
        *error = NativeError{NativeError::Denied, systemText(EACCES)};
        return false;
    }
    // Named after the file, for whoever finds it after a crash; shortly
    // where that name would be too long.
    const QString name = QLatin1Char('.') + QFileInfo(m_target).fileName() + QLatin1Char('~');
    if (m_copy.createUnique(folder, name, true, &m_copyPath, error))
        return true;
    return error->cause == NativeError::NameTooLong &&
           m_copy.createUnique(folder, shortPrefix, true, &m_copyPath, error);
}

void InPlace::setOldMode()
{
    if (m_file.info().mode != m_old.mode)
        m_file.setMode(m_old, nullptr); // checked by the caller where it counts
}

InPlace::~InPlace()
{
    if (m_done || m_copyPath.isEmpty())
        return;
    if (!m_touched) {
        removeCopy();
        return;
    }
    // Abandoned half written: there is no one to tell but the log.
    NativeError error;
    if (!restore(&error))
        qWarning(
            "%s",
            qPrintable(DocumentError::oldContentKeptIn(m_path, m_copyPath, error.text).message()));
}

void InPlace::removeCopy()
{
    if (m_copyPath.isEmpty())
        return;
    m_copy.close();
    NativeFile::remove(m_copyPath);
    m_copyPath.clear();
}

bool InPlace::restore(NativeError *error)
{
    if (!m_copy.seek(0, error) || !m_file.seek(0, error) || !copyAll(m_copy, m_file, error) ||
        !m_file.resize(m_old.size, error) || !m_file.sync(error))
        return false;
    setOldMode();
    m_touched = false;
    removeCopy();
    return true;
}

void InPlace::fail(const DocumentError &error)
{
    NativeError restoreError;
    if (m_touched && !restore(&restoreError)) {
        m_done = true; // the copy stays for the user
        throw DocumentError::oldContentKeptIn(
            m_path, m_copyPath, error.reason().isEmpty() ? restoreError.text : error.reason());
    }
    removeCopy();
    m_done = true;
    throw error;
}

void InPlace::checkBeforeWriting()
{
    if (m_touched)
        return;
    try {
        lockAndCheck(m_target);
    } catch (...) {
        removeCopy();
        m_done = true;
        throw;
    }
}

void InPlace::write(QByteArrayView bytes)
{
    checkBeforeWriting();
    m_touched = true;
    NativeError error;
    if (!writeWhole(m_file, bytes, &error))
        fail(DocumentError::streamWrite(error.text));
    m_written += bytes.size();
}

void InPlace::commit()
{
    checkBeforeWriting();
    m_touched = true; // a shorter content changes the file even unwritten
    NativeError error;
    if (!m_file.resize(m_written, &error) || !m_file.sync(&error))
        fail(DocumentError::streamWrite(error.text));
    setOldMode();
    if (const uint now = m_file.info().mode; now != m_old.mode)
        fail(DocumentError::cannotCreate(m_path, modeNotKeptText(m_old.mode, now)));
    // Synced: what close() might still report is no failure of the content.
    m_file.close();
    removeCopy();
    m_done = true;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString &path)
{
    NativeError error;
    const QString target = NativeFile::followLinks(path, &error);
    if (target.isEmpty())
        throw DocumentError::cannotCreate(path, error.text);
    const NativeFileInfo old = NativeFile::info(target, &error);
    if (!error.text.isEmpty())
        throw DocumentError::cannotCreate(path, error.text);
    // A folder that takes no new files (immutable) or only new files
    // (append-only) keeps a temporary file from being renamed over the old
    // one or removed again. The folder is the one the links lead to.
    const bool folderKeepsFiles = DirectoryFlags::forbidsReplacing(QFileInfo(target).path());

    switch (old.kind) {
    case NativeFileInfo::Missing:
        if (folderKeepsFiles)
            throw DocumentError::cannotCreate(path, systemText(EPERM));
        m_way = Replacement::open(path, target, std::nullopt, &error);
        return;
    case NativeFileInfo::Directory:
        throw DocumentError::cannotCreate(path, QStringLiteral("Filename refers to a directory"));
    case NativeFileInfo::Special:
        // Replaced by a file, /dev/null or a FIFO would stop being what
        // others use it as; written to, it would take the content away.
        throw DocumentError::cannotCreate(path, NativeFile::notRegularFileText());
    case NativeFileInfo::Regular:
        break;
    }
    // A rename needs only the folder's permission: the file's own must stop
    // the save as well.
    if (!NativeFile::isWritable(target)) {
        throw DocumentError::cannotCreate(
            path, QStringLiteral("Existing file %1 is not writable")
                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }

    NativeError refusal;
    if (folderKeepsFiles) {
        refusal = NativeError{NativeError::Denied, systemText(EPERM)};
    } else if (old.links == 1 && !MountPoints::isMountedOn(target)) {
        // A new file would leave the other links on the old content, and a
        // file mounted on cannot be renamed over ("busy").
        m_way = Replacement::open(path, target, old, &refusal);
        if (m_way)
            return;
    }
    m_way = std::make_unique<InPlace>(path, target, !folderKeepsFiles, refusal);
}

SafeFileWriter::~SafeFileWriter() = default;

void SafeFileWriter::write(QByteArrayView bytes)
{
    m_way->write(bytes);
}

void SafeFileWriter::commit()
{
    m_way->commit();
}

void SafeFileWriter::setCheck(std::function<void()> check)
{
    m_way->check = std::move(check);
}

} // namespace glossmere
