#include "safefilewriter.h"

#include "directoryflags.h"
#include "documenterror.h"
#include "filetransfer.h"
#include "interruptedsave.h"
#include "mountpoints.h"
#include "nativefile.h"
#include "savelock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace glossmere {

namespace {

// Short, so that beside a file with the longest name the file system
// allows there is still room for the name of its replacement.
const QString shortPrefix = QStringLiteral(".gls");

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The name of a new file written beside the old one, where it cannot be
// made without a name: the saver's process id in it lets a later save tell
// one left by a crash from one still being written.
QString temporaryPrefix()
{
    return shortPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}

// Removes the new files that saves into folder left when their process was
// killed before the rename: nobody else would, and each is as large as a
// whole file.
void removeStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({shortPrefix + QStringLiteral("*-*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        bool ok = false;
        const qint64 owner =
            name.mid(shortPrefix.size(), dash - shortPrefix.size()).toLongLong(&ok);
        // The random part is six letters or digits: anything else is a
        // file of someone else's.
        if (!ok || owner <= 0 || name.size() != dash + 7 ||
            owner == QCoreApplication::applicationPid() || NativeFile::isProcessRunning(owner))
            continue;
        NativeFile::remove(dir.filePath(name));
    }
}

// A file system without owners or permissions (FAT through FUSE) has no
// fchown() or fchmod(): there is nothing to keep, as on Windows.
bool keepsNoPermissions(const NativeError &error)
{
    return error.cause == NativeError::Unsupported;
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
    // Made without a name, which it gets just before the rename.
    bool m_unnamed = false;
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
    // files get. Without a name until it is whole where the system allows
    // it, so that a crash leaves nothing; else named so that a later save
    // tells it is left over.
    const QString folder = QFileInfo(target).path();
    removeStaleTemporaries(folder);
    way->m_unnamed = way->m_file.createUnnamed(folder, old.has_value(), &error);
    if (!way->m_unnamed && (error.cause != NativeError::Unsupported ||
                            !way->m_file.createUnique(folder, temporaryPrefix(), old.has_value(),
                                                      &way->m_temporaryPath, &error))) {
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
    m_file.close(); // all there is to a file without a name
    if (m_temporaryPath.isEmpty())
        return;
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
    if (!FileTransfer::writeWhole(m_file, bytes, &error))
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
    if (m_unnamed &&
        !m_file.nameUnique(QFileInfo(m_target).path(), temporaryPrefix(), &m_temporaryPath, &error))
        fail(DocumentError::cannotCreate(m_path, error.text));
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
    enum class Copy
    {
        Made,
        NotCreated,
        NoRoom, // for the whole of it: another folder may have room
        NotWritten,
        NotRead
    };
    // Makes the copy of the old content in folder, with its record, and
    // syncs it; leaves nothing there when that fails.
    Copy makeCopy(const QString &folder, NativeError *error);
    // Marks the copy as given up by this process, for the user to find.
    void abandonCopy();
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
    InterruptedSave::Record m_record; // what the copy says of the save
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
    // The editor's and fxt's alike, so that each finds what the other left.
    const QString cache = InterruptedSave::cacheFolder();
    if (!cache.isEmpty())
        folders += cache;
    NativeError firstRefusal = refusal;
    NativeError noRoom;
    for (const QString &folder : folders) {
        const Copy copy = makeCopy(folder, &error);
        if (copy == Copy::Made)
            break;
        if (copy == Copy::NotRead)
            throw DocumentError::cannotRead(path, error.text);
        if (copy == Copy::NotWritten)
            throw DocumentError::streamWrite(error.text);
        // A full disk beside the file is no reason to refuse the save while
        // the cache folder, often on another disk, has room.
        if (copy == Copy::NoRoom && noRoom.text.isEmpty())
            noRoom = error;
        else if (copy == Copy::NotCreated && firstRefusal.text.isEmpty())
            firstRefusal = error;
    }
    if (m_copyPath.isEmpty() && !noRoom.text.isEmpty())
        throw DocumentError::streamWrite(noRoom.text);
    if (m_copyPath.isEmpty())
        throw DocumentError::cannotCreate(path, firstRefusal.text.isEmpty() ? systemText(EACCES)
                                                                            : firstRefusal.text);
    if (!m_file.seek(0, &error)) {
        removeCopy();
        throw DocumentError::cannotCreate(path, error.text);
    }
}

InPlace::Copy InPlace::makeCopy(const QString &folder, NativeError *error)
{
    if (!QDir().mkpath(folder)) {
        *error = NativeError{NativeError::Denied, systemText(EACCES)};
        return Copy::NotCreated;
    }
    // Named after the file, for whoever finds it after a crash; shortly
    // where that name would be too long. Where the system allows it, the
    // name comes only once the copy is whole: a crash before leaves no half
    // copy that nobody would remove.
    // The process id in the name tells a later look that a copy without
    // its record is a crash's half copy, the file itself never touched.
    const QString owner = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    const QString name =
        QLatin1Char('.') + QFileInfo(m_target).fileName() + QLatin1Char('~') + owner;
    const QString shortName = shortPrefix + QLatin1Char('~') + owner;
    const bool unnamed = m_copy.createUnnamed(folder, true, error);
    if (!unnamed && (error->cause != NativeError::Unsupported ||
                     (!m_copy.createUnique(folder, name, true, &m_copyPath, error) &&
                      (error->cause != NativeError::NameTooLong ||
                       !m_copy.createUnique(folder, shortName, true, &m_copyPath, error)))))
        return Copy::NotCreated;

    bool readFailed = false;
    qint64 copied = 0;
    if (!m_file.seek(0, error) ||
        !FileTransfer::copy(m_file, m_copy, -1, error, &readFailed, &copied)) {
        removeCopy();
        return readFailed                            ? Copy::NotRead
               : error->cause == NativeError::NoRoom ? Copy::NoRoom
                                                     : Copy::NotWritten;
    }
    // Whose copy it is, for whoever finds it after a crash: the file, what
    // of the copy is its old content, and the process that may still use
    // it. The new size comes once the new content is on the disk.
    m_record.target = InterruptedSave::recordedPath(m_target);
    m_record.oldSize = copied;
    m_record.newSize = -1;
    m_record.processId = QCoreApplication::applicationPid();
    QString text;
    if (!InterruptedSave::writeRecord(m_copy, m_record, &text)) {
        removeCopy();
        // The record is small: what has no room for it is the disk.
        const bool full = text == systemText(ENOSPC);
        *error = NativeError{full ? NativeError::NoRoom : NativeError::Other, text};
        return full ? Copy::NoRoom : Copy::NotWritten;
    }
    if (unnamed && !m_copy.nameUnique(folder, name, &m_copyPath, error) &&
        (error->cause != NativeError::NameTooLong ||
         !m_copy.nameUnique(folder, shortName, &m_copyPath, error))) {
        m_copy.close();
        return Copy::NotCreated;
    }
    return Copy::Made;
}

void InPlace::abandonCopy()
{
    m_record.processId = 0;
    InterruptedSave::writeRecord(m_copy, m_record, nullptr);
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
    if (!restore(&error)) {
        abandonCopy();
        qWarning(
            "%s",
            qPrintable(DocumentError::oldContentKeptIn(m_path, m_copyPath, error.text).message()));
    }
}

void InPlace::removeCopy()
{
    m_copy.close(); // all there is to one without a name yet
    if (m_copyPath.isEmpty())
        return;
    NativeFile::remove(m_copyPath);
    m_copyPath.clear();
}

bool InPlace::restore(NativeError *error)
{
    // A file cut short on the way could have the new size: the copy must
    // not say that it is the new file by then.
    if (m_record.newSize >= 0) {
        m_record.newSize = -1;
        QString text;
        if (!InterruptedSave::writeRecord(m_copy, m_record, &text)) {
            *error = NativeError{NativeError::Other, text};
            return false;
        }
    }
    if (!m_copy.seek(0, error) || !m_file.seek(0, error) ||
        !FileTransfer::copy(m_copy, m_file, m_record.oldSize, error) ||
        !m_file.resize(m_record.oldSize, error) || !m_file.sync(error))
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
        abandonCopy();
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
    if (!FileTransfer::writeWhole(m_file, bytes, &error))
        fail(DocumentError::streamWrite(error.text));
    m_written += bytes.size();
}

void InPlace::commit()
{
    checkBeforeWriting();
    m_touched = true; // a shorter content changes the file even unwritten
    NativeError error;
    // Every new byte on the disk before the copy says how many there are:
    // from then on a file of that size is the whole new one, even if a
    // crash comes before the cut to it.
    if (!m_file.sync(&error))
        fail(DocumentError::streamWrite(error.text));
    m_record.newSize = m_written;
    QString text;
    if (!InterruptedSave::writeRecord(m_copy, m_record, &text))
        fail(DocumentError::streamWrite(text));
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
