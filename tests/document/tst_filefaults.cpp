// The file handling of the document core under faults: files and folders
// that cannot be read or replaced, a disk that fills up, a sync and reads
// that fail, and what is no file at all. A save that fails must leave the
// old file byte for byte and no temporary file beside it or in the cache
// folder; a read that fails must fail whole. A save that succeeds keeps
// the file what it was: its owner, group, mode, links and mounts.

#include "diskfile.h"
#include "documenterror.h"
#include "faults/faultfixtures.h"
#include "faults/faultshim.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "interruptedsave.h"
#include "memoryadvice.h"
#include "safefilewriter.h"
#include "savelock.h"
#include "support/entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

using namespace glossmere;

namespace {

constexpr qint64 chunk = 1 << 20; // what SafeFileWriter writes at a time
constexpr qint64 pageSize = 4096;

const QByteArray oldContent =
    "# The file as it was before the save\r\nOLD1 kept\r\nOLD2 byte for byte\r\n";
const QString streamWriteError = QStringLiteral("Stream write error");
const QString ioError = QStringLiteral("Input/output error");
const QString permissionDenied = QStringLiteral("Permission denied");
const QString notPermitted = QStringLiteral("Operation not permitted");
const QString notARegularFile = QStringLiteral("Not a regular file");
const QString keptInCopy = QStringLiteral(
    "File \"%1\" could not be saved nor put back as it was; its old content is kept in \"%2\"");

QString message(const char *pattern, const QString &path, const QString &systemText)
{
    return QString::fromLatin1(pattern).arg(QFileInfo(path).absoluteFilePath(), systemText);
}

// pattern with path for its %1, where it has one.
QString withPath(const QString &pattern, const QString &path)
{
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(path) : pattern;
}

QString shortRead(qint64 got, qint64 expected)
{
    return QStringLiteral("Only %1 of its %2 bytes could be read").arg(got).arg(expected);
}

// Some 3.5 MiB of entries: three whole chunks of the writer and a short one.
QByteArray manyEntries(qint64 size = 3 * chunk + chunk / 2)
{
    QByteArray content;
    for (int i = 0; content.size() < size; ++i) {
        const QByteArray n = QByteArray::number(i);
        content += "KEY" + n + " Entry " + n + " of a file long enough to take several chunks\r\n";
    }
    return content;
}

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('A' + i % 23);
    return bytes;
}

Outcome readInto(const QString &path)
{
    EntryTable table;
    const QString failure = failureOf([&] { FxtReader::read(path, table); });
    return {failure, table.entryCount()};
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// What a save must keep of a file.
struct Metadata
{
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    bool operator==(const Metadata &) const = default;
};

char *toString(const Metadata &m)
{
    return qstrdup(qPrintable(QStringLiteral("owner %1, group %2, mode %3, %4 links")
                                  .arg(m.owner)
                                  .arg(m.group)
                                  .arg(m.mode, 4, 8, QLatin1Char('0'))
                                  .arg(m.links)));
}

Metadata metadataOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_uid, status.st_gid, mode_t(status.st_mode & 07777), status.st_nlink};
}

bool setOwner(const QString &path, int owner, int group)
{
    return ::chown(QFile::encodeName(path).constData(), uid_t(owner), gid_t(group)) == 0;
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) ==
           0;
}

bool makeHardLink(const QString &file, const QString &link)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0;
}

QString linkText(const QString &link)
{
    char text[4096];
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, n));
}

// The content of a file with LF line ends, just under the reader's limit,
// whose entries saved (with the header and CR LF) make savedSize bytes.
// Lines of about 1 MiB, which the writer takes a few at a time.
QByteArray linesSavedAs(qint64 savedSize)
{
    const qint64 header = FxtFormat::headerLine1.size() + FxtFormat::headerLine2.size() + 3 * 2;
    constexpr qint64 line = 1 << 20; // saved, with its CR LF
    const qint64 lines = (savedSize - header + line - 1) / line;
    const qint64 size = savedSize - header - lines; // one byte less a line
    QByteArray content(size, Qt::Uninitialized);
    // Filling 2 GB page by page takes seconds.
    MemoryAdvice::preferHugePages(content.data(), std::size_t(size));
    std::memset(content.data(), 'x', std::size_t(size));
    qint64 at = 0;
    for (qint64 i = 0; i < lines; ++i) {
        const QByteArray key = "K" + QByteArray::number(i) + ' ';
        std::memcpy(content.data() + at, key.constData(), std::size_t(key.size()));
        at = std::min(at + line - 1, size);
        content[at - 1] = '\n';
    }
    return content;
}

// The memory the system could still hand out, from /proc/meminfo.
qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Takes all the free space of the tmpfs but room (rounded down to pages).
bool fillUp(const ScopedTmpfs &tmpfs, qint64 room)
{
    const qint64 fill = tmpfs.freeSpace() - room / pageSize * pageSize;
    QFile filler(QDir(tmpfs.path()).filePath(QStringLiteral("filler")));
    if (fill < 0 || !filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray zeros(chunk, '\0');
    for (qint64 done = 0; done < fill;) {
        const qint64 length = std::min(chunk, fill - done);
        if (filler.write(zeros.constData(), length) != length)
            return false;
        done += length;
    }
    return filler.flush();
}

// Bases for a folder whose inode flags stick: the system's temporary
// folder may be a tmpfs, which keeps none; the build folder is the last try.
QStringList flagKeepingBases()
{
    return {QDir::tempPath(), QStringLiteral("/var/tmp"), QDir::currentPath()};
}

// The shape of a file a save must keep: who owns it, its mode, what else
// leads to its content. -1: as the test makes it.
struct FileShape
{
    enum Link
    {
        NoLink,
        HardLink,  // a second name, second.fxt, for the same file
        BindMount, // source.fxt mounted on old.fxt
    };
    int owner = -1;
    int group = -1;
    int mode = 0644;
    int folderMode = 0755;
    int folderGroup = -1;  // a set-group-ID folder of this group
    bool byNobody = false; // saved by the user nobody instead of the test's user
    bool needsRoot = false;
    Link link = NoLink;
};

} // namespace

Q_DECLARE_METATYPE(FileShape)

class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void readingWithoutPermission_data();
    void readingWithoutPermission();
    void savingWithoutPermission_data();
    void savingWithoutPermission();
    void savingOverAProtectedFile_data();
    void savingOverAProtectedFile();
    void fileSizeLimitStopsTheSave_data();
    void fileSizeLimitStopsTheSave();
    void fullFileSystemStopsTheSave_data();
    void fullFileSystemStopsTheSave();
    void failingSyncStopsTheSave_data();
    void failingSyncStopsTheSave();
    void readErrorFailsTheWholeRead_data();
    void readErrorFailsTheWholeRead();
    void deviceFailureFailsTheWholeRead_data();
    void deviceFailureFailsTheWholeRead();
    void readingRefusesWhatIsNoFile_data();
    void readingRefusesWhatIsNoFile();
    void savingRefusesWhatIsNoFile_data();
    void savingRefusesWhatIsNoFile();
    void savingKeepsOwnerModeAndLinks_data();
    void savingKeepsOwnerModeAndLinks();
    void savingThroughSymbolicLinks_data();
    void savingThroughSymbolicLinks();
    void failingSaveInPlacePutsTheOldContentBack_data();
    void failingSaveInPlacePutsTheOldContentBack();
    void ownerOrModeThatCannotBeSetStopsTheSave_data();
    void ownerOrModeThatCannotBeSetStopsTheSave();
    void abandonedSaveLeavesTheOldFile_data();
    void abandonedSaveLeavesTheOldFile();
    void longestNamesAreSaved_data();
    void longestNamesAreSaved();
    void contentTooLargeToBeReadAgainIsNotSaved_data();
    void contentTooLargeToBeReadAgainIsNotSaved();
    void changeAfterTheReadIsNotSavedOver_data();
    void changeAfterTheReadIsNotSavedOver();
    void savesToOneFileNeverInterleave_data();
    void savesToOneFileNeverInterleave();
    void fileSystemWithoutPermissionsIsSavedOver_data();
    void fileSystemWithoutPermissionsIsSavedOver();
    void contentHashIgnoresHowTheContentIsCut_data();
    void contentHashIgnoresHowTheContentIsCut();
    void everyFaultOfTheShimIsInjected_data();
    void everyFaultOfTheShimIsInjected();
    void fullDiskBesideTakesTheCopyToTheCache_data();
    void fullDiskBesideTakesTheCopyToTheCache();
    void leftoverNewFilesOfEndedSavesAreRemoved_data();
    void leftoverNewFilesOfEndedSavesAreRemoved();
    void interruptedSaveIsFoundAndPutBack_data();
    void interruptedSaveIsFoundAndPutBack();

private:
    // The message of a failing save, or empty; the system's reason for it
    // goes to m_reason.
    QString save(const QString &path);
    // The same where the system makes no files without a name, unless
    // unnamedFiles.
    QString save(const QString &path, bool unnamedFiles);
    // After a save that failed: the old file as it was, and nothing beside
    // it (with what else the folder held before, if anything) or in the
    // cache folder.
    void verifyUntouched(const FolderWithFile &folder,
                         const QStringList &entries = {QStringLiteral("old.fxt")});
    // After a save that succeeded: the new content, and nothing left over.
    void verifySaved(const FolderWithFile &folder,
                     const QStringList &entries = {QStringLiteral("old.fxt")});

    std::unique_ptr<EntryTable> m_table = std::make_unique<EntryTable>();
    QByteArray m_content; // what saving m_table writes
    QString m_reason;
    // Where a save in place may keep its copy of the old content.
    std::unique_ptr<ScopedCacheFolder> m_cache;
};

void TestFileFaults::initTestCase()
{
    FxtReader::load(manyEntries(), *m_table, QStringLiteral("many.fxt"));
    m_content = FxtFormat::serialize(*m_table);
    QVERIFY(m_content.size() > 3 * chunk && m_content.size() % chunk != 0);
    m_cache = std::make_unique<ScopedCacheFolder>();
    QVERIFY(m_cache->isValid());
}

void TestFileFaults::cleanupTestCase()
{
    m_cache.reset();
}

void TestFileFaults::verifyUntouched(const FolderWithFile &folder, const QStringList &entries)
{
    QCOMPARE(folder.content(), folder.oldContent());
    QCOMPARE(folder.entries(), entries);
    QCOMPARE(m_cache->files(), QStringList());
}

void TestFileFaults::verifySaved(const FolderWithFile &folder, const QStringList &entries)
{
    QCOMPARE(folder.content(), m_content);
    QCOMPARE(folder.entries(), entries);
    QCOMPARE(m_cache->files(), QStringList());
}

QString TestFileFaults::save(const QString &path)
{
    m_reason.clear();
    try {
        FxtWriter::write(*m_table, path);
    } catch (const DocumentError &error) {
        m_reason = error.reason();
        return error.message();
    }
    return QString();
}

void TestFileFaults::readingWithoutPermission_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("file without read permission") << 0755 << 0200;
    QTest::newRow("folder without search permission") << 0644 << 0644;
}

void TestFileFaults::readingWithoutPermission()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    ScopedMode file(folder.path(), mode_t(fileMode));
    ScopedMode dir(folder.folder(), mode_t(folderMode));
    QVERIFY(file.isValid() && dir.isValid());

    QString problem;
    const auto outcome = runUnprivileged([&] { return readInto(folder.path()); }, &problem);
    if (!outcome)
        QSKIP(qPrintable(problem));
    QCOMPARE(outcome->failure,
             message("Cannot open file \"%1\". %2", folder.path(), permissionDenied));
    QCOMPARE(outcome->entryCount, 0);
}

void TestFileFaults::savingWithoutPermission_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("cacheUsable");
    QTest::addColumn<QString>("failure"); // empty: saved
    // A folder that takes no new file leaves writing over the file itself,
    // which needs a copy of the old content first: the cache folder takes
    // it, or nothing does and the save is refused.
    QTest::newRow("folder not writable, nowhere to keep a copy")
        << 0555 << 0666 << false << "Cannot create file \"%1\". Permission denied";
    QTest::newRow("folder not writable, a copy in the cache folder")
        << 0555 << 0666 << true << QString();
    // A rename needs only the folder's permission: the file's own must stop
    // the save as well.
    QTest::newRow("file not writable")
        << 0777 << 0444 << true << "Cannot create file \"%1\". Existing file %1 is not writable";
}

void TestFileFaults::savingWithoutPermission()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, cacheUsable);
    QFETCH(QString, failure);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    ScopedMode file(folder.path(), mode_t(fileMode));
    ScopedMode dir(folder.folder(), mode_t(folderMode));
    QVERIFY(file.isValid() && dir.isValid());
    QVERIFY(m_cache->setUsable(cacheUsable));

    QString problem;
    const auto outcome = runUnprivileged([&] { return Outcome{save(folder.path())}; }, &problem);
    QVERIFY(m_cache->setUsable(true));
    if (!outcome)
        QSKIP(qPrintable(problem));
    QCOMPARE(outcome->failure, withPath(failure, folder.path()));
    if (failure.isEmpty()) {
        verifySaved(folder);
        QCOMPARE(metadataOf(folder.path()).mode, mode_t(fileMode));
    } else {
        verifyUntouched(folder);
    }
}

void TestFileFaults::savingOverAProtectedFile_data()
{
    QTest::addColumn<bool>("onFolder");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("throughLink"); // from a folder of its own, without the flag
    QTest::addColumn<QString>("failure");  // empty: saved
    const QString notPermitted =
        QStringLiteral("Cannot create file \"%1\". Operation not permitted");
    // The immutable file may not be written, which is seen before anything
    // is; the append-only file lets the save go as far as the rename.
    QTest::newRow("immutable file")
        << false << int(FS_IMMUTABLE_FL) << "old.fxt" << false
        << "Cannot create file \"%1\". Existing file %1 is not writable";
    QTest::newRow("append-only file")
        << false << int(FS_APPEND_FL) << "old.fxt" << false << notPermitted;
    // The folder keeps its files from being replaced, but the file itself
    // may be written: it is written over in place, with the copy of its old
    // content in the cache folder, as the folder could not remove it again.
    QTest::newRow("immutable folder")
        << true << int(FS_IMMUTABLE_FL) << "old.fxt" << false << QString();
    QTest::newRow("append-only folder")
        << true << int(FS_APPEND_FL) << "old.fxt" << false << QString();
    QTest::newRow("append-only folder, through a link")
        << true << int(FS_APPEND_FL) << "old.fxt" << true << QString();
    // A new file could only be made there under its own name, and a failed
    // save could not take it away again.
    QTest::newRow("immutable folder, new file")
        << true << int(FS_IMMUTABLE_FL) << "new.fxt" << false << notPermitted;
    QTest::newRow("append-only folder, new file")
        << true << int(FS_APPEND_FL) << "new.fxt" << false << notPermitted;
    QTest::newRow("append-only folder, new file through a link")
        << true << int(FS_APPEND_FL) << "new.fxt" << true << notPermitted;
}

void TestFileFaults::savingOverAProtectedFile()
{
    QFETCH(bool, onFolder);
    QFETCH(int, flag);
    QFETCH(QString, target);
    QFETCH(bool, throughLink);
    QFETCH(QString, failure);
    std::unique_ptr<FolderWithFile> folder;
    std::unique_ptr<ScopedInodeFlag> protection; // destroyed before the folder
    QStringList problems;
    for (const QString &base : flagKeepingBases()) {
        folder = std::make_unique<FolderWithFile>(oldContent, base);
        QVERIFY(folder->isValid());
        protection =
            std::make_unique<ScopedInodeFlag>(onFolder ? folder->folder() : folder->path(), flag);
        if (protection->isValid())
            break;
        problems += base + QStringLiteral(": ") + protection->errorText();
        protection.reset();
    }
    if (!protection)
        QSKIP(qPrintable(
            QStringLiteral("cannot set the inode flag (needs root and ext4, xfs or btrfs): ") +
            problems.join(QStringLiteral("; "))));
    QTemporaryDir linkFolder;
    QVERIFY(linkFolder.isValid());
    const QString path =
        throughLink ? linkFolder.filePath(QStringLiteral("link.fxt")) : folder->filePath(target);
    if (throughLink)
        QVERIFY(makeLink(folder->filePath(target), path));

    QCOMPARE(save(path), withPath(failure, path));
    protection.reset();
    // Before, a temporary file was left there, which the folder would let
    // nobody remove.
    if (failure.isEmpty())
        verifySaved(*folder);
    else
        verifyUntouched(*folder);
    if (throughLink) {
        QCOMPARE(fileType(path), mode_t(S_IFLNK));
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(linkFolder.path()).entryList(all), QStringList{QStringLiteral("link.fxt")});
    }
}

void TestFileFaults::fileSizeLimitStopsTheSave_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::newRow("at the first write") << qint64(0);
    QTest::newRow("after the first chunk") << chunk;
    QTest::newRow("in the middle") << qint64(m_content.size() / 2);
    QTest::newRow("in the last chunk") << qint64(m_content.size() - 5);
}

void TestFileFaults::fileSizeLimitStopsTheSave()
{
    QFETCH(qint64, limit);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    bool limited = false;
    QString failure;
    {
        ScopedFileSizeLimit sizeLimit{rlim_t(limit)};
        limited = sizeLimit.isValid();
        if (limited)
            failure = save(folder.path());
    }
    QVERIFY2(limited, "cannot lower RLIMIT_FSIZE");
    QCOMPARE(failure, streamWriteError);
    QCOMPARE(m_reason, QString::fromLocal8Bit(std::strerror(EFBIG))); // kept for fxt to tell
    verifyUntouched(folder);
}

void TestFileFaults::fullFileSystemStopsTheSave_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("full before the first write") << qint64(0);
    QTest::newRow("full in the middle") << qint64(m_content.size() / 2);
    QTest::newRow("full in the last chunk") << qint64(m_content.size() - 5);
}

void TestFileFaults::fullFileSystemStopsTheSave()
{
    QFETCH(qint64, room);
    if (::geteuid() != 0)
        QSKIP("mounting a small tmpfs to fill up needs root");
    ScopedTmpfs tmpfs(m_content.size() + 2 * chunk);
    if (!tmpfs.isValid())
        QSKIP(qPrintable(QStringLiteral("no tmpfs to fill up: ") + tmpfs.errorText()));
    FolderWithFile folder(oldContent, tmpfs.path());
    QVERIFY(folder.isValid());
    QVERIFY(fillUp(tmpfs, room));
    QCOMPARE(tmpfs.freeSpace(), room / pageSize * pageSize);

    QCOMPARE(save(folder.path()), streamWriteError);
    QCOMPARE(m_reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    verifyUntouched(folder);
}

void TestFileFaults::failingSyncStopsTheSave_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("replacing a file") << "old.fxt";
    QTest::newRow("making a new file") << "new.fxt";
}

void TestFileFaults::failingSyncStopsTheSave()
{
    QFETCH(QString, target);
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    QString failure;
    {
        ScopedEnvironment fault(FaultShim::failFdatasync, "1");
        failure = save(folder.filePath(target));
    }
    QCOMPARE(failure, streamWriteError);
    QCOMPARE(m_reason, QString::fromLocal8Bit(std::strerror(EIO)));
    verifyUntouched(folder);
    // The fault, not the folder, stopped it.
    QCOMPARE(save(folder.filePath(target)), QString());
}

void TestFileFaults::readErrorFailsTheWholeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("delivered");
    QTest::addColumn<bool>("endsEarly");
    QTest::addColumn<QString>("systemText");
    const qint64 size = m_content.size();
    QTest::newRow("error at the first byte") << m_content << qint64(0) << false << ioError;
    QTest::newRow("error in the middle") << m_content << chunk + 7 << false << ioError;
    QTest::newRow("error at the last byte") << m_content << size - 1 << false << ioError;
    QTest::newRow("end of file at the first byte")
        << m_content << qint64(0) << true << shortRead(0, size);
    QTest::newRow("end of file in the middle")
        << m_content << chunk + 7 << true << shortRead(chunk + 7, size);
    // A file of 8 MB or more is read in halves at once: a fault in either
    // fails the read as one in a read from start to end does.
    const QByteArray large = manyEntries(9 << 20);
    const qint64 largeSize = large.size();
    QTest::newRow("large: error in the first half") << large << qint64(1 << 20) << false << ioError;
    QTest::newRow("large: error in the second half")
        << large << largeSize * 3 / 4 << false << ioError;
    QTest::newRow("large: end of file in the second half")
        << large << largeSize * 3 / 4 << true << shortRead(largeSize * 3 / 4, largeSize);
}

void TestFileFaults::readErrorFailsTheWholeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, delivered);
    QFETCH(bool, endsEarly);
    QFETCH(QString, systemText);
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    FolderWithFile folder(content);
    QVERIFY(folder.isValid());
    const QByteArray canonicalPath =
        QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath());
    Outcome outcome;
    {
        ScopedEnvironment path(FaultShim::failReadPath, canonicalPath);
        ScopedEnvironment after(FaultShim::failReadAfter, QByteArray::number(delivered));
        std::optional<ScopedEnvironment> end;
        if (endsEarly)
            end.emplace(FaultShim::endReadEarly, "1");
        outcome = readInto(folder.path());
    }
    QCOMPARE(outcome.failure, message("Cannot read file \"%1\". %2", folder.path(), systemText));
    QCOMPARE(outcome.entryCount, 0);
    // The fault, not the file, stopped it.
    const Outcome unharmed = readInto(folder.path());
    EntryTable read;
    FxtReader::load(content, read, QStringLiteral("unharmed.fxt"));
    QCOMPARE(unharmed.failure, QString());
    QCOMPARE(unharmed.entryCount, read.entryCount());
}

void TestFileFaults::deviceFailureFailsTheWholeRead_data()
{
    QTest::addColumn<qint64>("delivered");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<qint64>("reportedSize");
    QTest::addColumn<qint64>("piece");
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<QString>("systemText"); // empty: the read succeeds
    const qint64 n = 100000;
    QTest::newRow("random access, fails at once") << n << false << n << n << qint64(0) << ioError;
    QTest::newRow("random access, fails in the middle")
        << n << false << n << qint64(4096) << n / 2 << ioError;
    QTest::newRow("random access, fails at the last byte")
        << n << false << n << qint64(4096) << n - 1 << ioError;
    QTest::newRow("sequential, fails at once")
        << n << true << qint64(0) << n << qint64(0) << ioError;
    QTest::newRow("sequential, fails past the first buffer")
        << n << true << qint64(0) << qint64(8192) << qint64(70000) << ioError;
    QTest::newRow("random access, ends before its size")
        << n << false << n + 5000 << qint64(4096) << qint64(-1) << shortRead(n, n + 5000);
    QTest::newRow("random access, delivers nothing")
        << qint64(0) << false << n << n << qint64(-1) << shortRead(0, n);
    QTest::newRow("random access in pieces, whole")
        << n << false << n << qint64(777) << qint64(-1) << QString();
    QTest::newRow("sequential in pieces, whole")
        << n << true << qint64(0) << qint64(777) << qint64(-1) << QString();
}

void TestFileFaults::deviceFailureFailsTheWholeRead()
{
    QFETCH(qint64, delivered);
    QFETCH(bool, sequential);
    QFETCH(qint64, reportedSize);
    QFETCH(qint64, piece);
    QFETCH(qint64, failAfter);
    QFETCH(QString, systemText);
    const QString path = QStringLiteral("/fixtures/device.fxt");
    const QByteArray bytes = patternBytes(delivered);
    FailingDevice device(bytes, {sequential, reportedSize, piece, failAfter, ioError});
    QVERIFY(device.open(QIODevice::ReadOnly));

    QByteArray content = "<nothing returned>";
    const QString failure = failureOf([&] { content = FileContent::read(device, path); });
    if (systemText.isEmpty()) {
        QCOMPARE(failure, QString());
        QCOMPARE(content, bytes);
    } else {
        QCOMPARE(failure, message("Cannot read file \"%1\". %2", path, systemText));
        QCOMPARE(content, QByteArray("<nothing returned>"));
    }
}

void TestFileFaults::readingRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("systemFile"); // empty: one made in the folder
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("throughLink");
    // Opening a FIFO without a writer waited for one, for ever; /dev/zero
    // was read to the size limit; /dev/null opened as an empty file.
    QTest::newRow("FIFO without a writer") << QString() << int(SpecialFile::Fifo) << false;
    QTest::newRow("FIFO through a symbolic link") << QString() << int(SpecialFile::Fifo) << true;
    QTest::newRow("socket") << QString() << int(SpecialFile::Socket) << false;
    QTest::newRow("endless device") << "/dev/zero" << 0 << false;
    QTest::newRow("empty device") << "/dev/null" << 0 << false;
}

void TestFileFaults::readingRefusesWhatIsNoFile()
{
    QFETCH(QString, systemFile);
    QFETCH(int, kind);
    QFETCH(bool, throughLink);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    QString path = systemFile;
    if (path.isEmpty()) {
        path = folder.filePath(QStringLiteral("special.fxt"));
        const QString problem = makeSpecialFile(path, SpecialFile(kind));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    if (throughLink) {
        const QString link = folder.filePath(QStringLiteral("link.fxt"));
        QVERIFY(makeLink(QFileInfo(path).fileName(), link));
        path = link;
    }
    Outcome outcome;
    {
        ScopedWatchdog watchdog(20, "reading what is not a regular file");
        outcome = readInto(path);
    }
    QCOMPARE(outcome.failure, message("Cannot open file \"%1\". %2", path, notARegularFile));
    QCOMPARE(outcome.entryCount, 0);
}

void TestFileFaults::savingRefusesWhatIsNoFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("throughLink");
    // Each was replaced by a regular file, /dev/null too when root saved.
    QTest::newRow("FIFO") << int(SpecialFile::Fifo) << false;
    QTest::newRow("FIFO through a symbolic link") << int(SpecialFile::Fifo) << true;
    QTest::newRow("socket") << int(SpecialFile::Socket) << false;
    QTest::newRow("device") << int(SpecialFile::NullDevice) << false;
    QTest::newRow("device through a symbolic link") << int(SpecialFile::NullDevice) << true;
}

void TestFileFaults::savingRefusesWhatIsNoFile()
{
    QFETCH(int, kind);
    QFETCH(bool, throughLink);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    const QString special = folder.filePath(QStringLiteral("special.fxt"));
    const QString problem = makeSpecialFile(special, SpecialFile(kind));
    if (!problem.isEmpty() && SpecialFile(kind) == SpecialFile::NullDevice)
        QSKIP(qPrintable(QStringLiteral("cannot make a device (needs root): ") + problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const mode_t type = fileType(special);
    QString path = special;
    if (throughLink) {
        path = folder.filePath(QStringLiteral("link.fxt"));
        QVERIFY(makeLink(QStringLiteral("special.fxt"), path));
    }
    const QStringList entries = folder.entries();

    QString failure;
    {
        ScopedWatchdog watchdog(20, "saving over what is not a regular file");
        failure = save(path);
    }
    QCOMPARE(failure, message("Cannot create file \"%1\". %2", path, notARegularFile));
    QCOMPARE(fileType(special), type);
    if (throughLink)
        QCOMPARE(linkText(path), QStringLiteral("special.fxt"));
    verifyUntouched(folder, entries);
}

void TestFileFaults::savingKeepsOwnerModeAndLinks_data()
{
    QTest::addColumn<FileShape>("shape");
    QTest::addColumn<QString>("failure"); // empty: saved
    const int nobody = int(nobodyId);
    const int foreignGroup = 4242; // a group nobody is not in
    // Where a new file can be given all the old one has, it is renamed over
    // it; where not, the old one is written over in place.
    QTest::newRow("own file") << FileShape{} << QString();
    QTest::newRow("other owner, saved by root")
        << FileShape{.owner = nobody, .group = nobody, .mode = 0640} << QString();
    QTest::newRow("group-writable, saved by a member of the group") << FileShape{.owner = 0,
                                                                                 .group = nobody,
                                                                                 .mode = 0664,
                                                                                 .folderMode = 0777,
                                                                                 .byNobody = true}
                                                                    << QString();
    QTest::newRow("read-only, saved by root")
        << FileShape{.mode = 0444, .needsRoot = true} << QString();
    QTest::newRow("set-group-ID") << FileShape{.mode = 02644} << QString();
    // Writing clears both bits when the writer is not root.
    QTest::newRow("set-user-ID and set-group-ID, executable")
        << FileShape{.mode = 06755} << QString();
    QTest::newRow("set-group-ID, executable, saved by its owner") << FileShape{.owner = nobody,
                                                                               .group = nobody,
                                                                               .mode = 02775,
                                                                               .folderMode = 0777,
                                                                               .byNobody = true}
                                                                  << QString();
    // A file takes the group of its set-group-ID folder, but only a member
    // of that group may make it set-group-ID: the system drops the bit
    // without a word, and from the file itself when such a user writes it.
    QTest::newRow("set-group-ID of a group the saver is not in")
        << FileShape{.owner = nobody,
                     .group = foreignGroup,
                     .mode = 02664,
                     .folderMode = 0777,
                     .folderGroup = foreignGroup,
                     .byNobody = true}
        << "Cannot create file \"%1\". Its set-group-ID bit cannot be kept";
    QTest::newRow("second hard link") << FileShape{.link = FileShape::HardLink} << QString();
    QTest::newRow("second hard link, other owner, saved by root")
        << FileShape{.owner = nobody, .group = nobody, .mode = 0600, .link = FileShape::HardLink}
        << QString();
    // Written over in place, by a writer who clears set-user-ID writing.
    QTest::newRow("set-user-ID, second hard link, saved by its owner")
        << FileShape{.owner = nobody,
                     .group = nobody,
                     .mode = 04755,
                     .folderMode = 0777,
                     .byNobody = true,
                     .link = FileShape::HardLink}
        << QString();
    QTest::newRow("bind mount") << FileShape{.mode = 0640, .link = FileShape::BindMount}
                                << QString();
}

void TestFileFaults::savingKeepsOwnerModeAndLinks()
{
    QFETCH(FileShape, shape);
    QFETCH(QString, failure);
    if (!isRoot() && (shape.owner >= 0 || shape.group >= 0 || shape.byNobody || shape.needsRoot ||
                      shape.link == FileShape::BindMount))
        QSKIP("making files of other owners, saving as another user and mounting need root");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    const QString path = folder.path();
    QString other; // another name of the content
    std::unique_ptr<ScopedBindMount> mount;
    if (shape.link == FileShape::HardLink) {
        other = folder.filePath(QStringLiteral("second.fxt"));
        QVERIFY(makeHardLink(path, other));
    } else if (shape.link == FileShape::BindMount) {
        other = folder.filePath(QStringLiteral("source.fxt"));
        QFile source(other);
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write(oldContent) == oldContent.size());
        source.close();
        mount = std::make_unique<ScopedBindMount>(other, path);
        if (!mount->isValid())
            QSKIP(qPrintable(QStringLiteral("cannot bind-mount a file: ") + mount->errorText()));
    }
    if (shape.owner >= 0 || shape.group >= 0)
        QVERIFY(setOwner(path, shape.owner, shape.group));
    if (shape.folderGroup >= 0)
        QVERIFY(setOwner(folder.folder(), -1, shape.folderGroup));
    QVERIFY(setMode(path, shape.mode));
    ScopedMode dir(folder.folder(),
                   mode_t(shape.folderMode | (shape.folderGroup >= 0 ? 02000 : 0)));
    QVERIFY(dir.isValid());
    const Metadata before = metadataOf(path);
    QCOMPARE(before.mode, mode_t(shape.mode));
    const QStringList entries = folder.entries();

    if (shape.byNobody) {
        QString problem;
        const auto outcome = runUnprivileged([&] { return Outcome{save(path)}; }, &problem);
        if (!outcome)
            QSKIP(qPrintable(problem));
        QCOMPARE(outcome->failure, withPath(failure, path));
    } else {
        QCOMPARE(save(path), withPath(failure, path));
    }
    QCOMPARE(metadataOf(path), before);
    if (!other.isEmpty())
        QCOMPARE(contentOf(other), failure.isEmpty() ? m_content : oldContent);
    mount.reset();
    if (shape.link == FileShape::BindMount)
        verifyUntouched(folder, entries); // what lay under the mount, and nothing beside it
    else if (failure.isEmpty())
        verifySaved(folder, entries);
    else
        verifyUntouched(folder, entries);
}

void TestFileFaults::savingThroughSymbolicLinks_data()
{
    QTest::addColumn<QStringList>("links"); // link name, then its target, for each
    QTest::addColumn<QString>("saved");     // the name that is saved
    QTest::addColumn<QString>("written");   // the file that gets the content
    QTest::addColumn<QString>("failure");
    const QString folder = QStringLiteral("folder/");
    QTest::newRow("link beside its file") << QStringList{"link.fxt", "old.fxt"} << "link.fxt"
                                          << "old.fxt" << QString();
    QTest::newRow("link from another folder")
        << QStringList{"../elsewhere.fxt", "folder/old.fxt"} << "../elsewhere.fxt"
        << "old.fxt" << QString();
    QTest::newRow("chain of links")
        << QStringList{"first.fxt", "second.fxt", "second.fxt", "old.fxt"} << "first.fxt"
        << "old.fxt" << QString();
    QTest::newRow("link to a file still to be made")
        << QStringList{"link.fxt", "new.fxt"} << "link.fxt"
        << "new.fxt" << QString();
    QTest::newRow("loop of links")
        << QStringList{"a.fxt", "b.fxt", "b.fxt", "a.fxt"} << "a.fxt" << QString()
        << "Cannot create file \"%1\". Too many levels of symbolic links";
}

void TestFileFaults::savingThroughSymbolicLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, saved);
    QFETCH(QString, written);
    QFETCH(QString, failure);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    QStringList madeLinks;
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        const QString link = QDir::cleanPath(folder.filePath(links[i]));
        QVERIFY(makeLink(links[i + 1], link));
        madeLinks += link;
    }
    const QStringList entries = folder.entries();
    const QString path = QDir::cleanPath(folder.filePath(saved));

    QCOMPARE(save(path), withPath(failure, path));
    for (qsizetype i = 0; i < madeLinks.size(); ++i)
        QCOMPARE(linkText(madeLinks[i]), links[2 * i + 1]);
    if (failure.isEmpty()) {
        QCOMPARE(contentOf(folder.filePath(written)), m_content);
        QStringList expected = entries;
        if (!expected.contains(written)) {
            expected += written;
            expected.sort();
        }
        QCOMPARE(folder.entries(), expected);
        if (written != QStringLiteral("old.fxt"))
            QCOMPARE(folder.content(), oldContent);
        QCOMPARE(m_cache->files(), QStringList());
    } else {
        verifyUntouched(folder, entries);
    }
}

void TestFileFaults::failingSaveInPlacePutsTheOldContentBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    // The file has a second hard link, so it is written over in place.
    QTest::newRow("size limit in the middle")
        << "size limit" << streamWriteError << QString::fromLocal8Bit(std::strerror(EFBIG));
    QTest::newRow("disk full in the middle")
        << "disk full" << streamWriteError << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("copy of the old content not synced") << "sync 1" << streamWriteError << ioError;
    QTest::newRow("file not synced") << "sync 2" << streamWriteError << ioError;
    QTest::newRow("file not synced, nor the old content put back")
        << "sync 2 and later" << keptInCopy << ioError;
    QTest::newRow("old content not readable")
        << "read"
        << "Cannot read file \"%1\". Input/output error" << QString();
}

void TestFileFaults::failingSaveInPlacePutsTheOldContentBack()
{
    QFETCH(QString, fault);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const bool needsShim =
        fault.startsWith(QStringLiteral("sync")) || fault == QStringLiteral("read");
    if (needsShim && !faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    std::unique_ptr<ScopedTmpfs> tmpfs;
    if (fault == QStringLiteral("disk full")) {
        if (!isRoot())
            QSKIP("mounting a small tmpfs to fill up needs root");
        tmpfs = std::make_unique<ScopedTmpfs>(m_content.size() + 2 * chunk);
        if (!tmpfs->isValid())
            QSKIP(qPrintable(QStringLiteral("no tmpfs to fill up: ") + tmpfs->errorText()));
    }
    FolderWithFile folder(oldContent, tmpfs ? tmpfs->path() : QString());
    QVERIFY(folder.isValid());
    const QString second = folder.filePath(QStringLiteral("second.fxt"));
    QVERIFY(makeHardLink(folder.path(), second));
    const QStringList entries{QStringLiteral("old.fxt"), QStringLiteral("second.fxt")};
    if (tmpfs)
        QVERIFY(fillUp(*tmpfs, m_content.size() / 2));

    QString got;
    bool armed = true;
    if (fault == QStringLiteral("size limit")) {
        ScopedFileSizeLimit sizeLimit{rlim_t(m_content.size() / 2)};
        armed = sizeLimit.isValid();
        got = save(folder.path());
    } else if (fault.startsWith(QStringLiteral("sync"))) {
        ScopedSyncFault syncFault(fault.mid(5, 1).toInt(), fault.endsWith(QStringLiteral("later")));
        got = save(folder.path());
    } else if (fault == QStringLiteral("read")) {
        ScopedEnvironment path(FaultShim::failReadPath,
                               QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath()));
        ScopedEnvironment after(FaultShim::failReadAfter, "0");
        got = save(folder.path());
    } else {
        got = save(folder.path());
    }
    QVERIFY2(armed, "cannot lower RLIMIT_FSIZE");
    QCOMPARE(m_reason, reason);
    if (failure == keptInCopy) {
        // The copy stays, and the message says where.
        QStringList left = folder.entries();
        for (const QString &name : entries)
            left.removeOne(name);
        QCOMPARE(left.size(), 1);
        const QString copy = folder.filePath(left.first());
        QCOMPARE(got, failure.arg(folder.path(), copy));
        // The old content byte for byte, then whose it is, given up by the
        // saver for the user.
        QCOMPARE(contentOf(copy).left(oldContent.size()), oldContent);
        const std::optional<InterruptedSave::Record> record = InterruptedSave::readRecord(copy);
        QVERIFY(record);
        QCOMPARE(record->target, QFileInfo(folder.path()).canonicalFilePath());
        QCOMPARE(record->oldSize, qint64(oldContent.size()));
        QCOMPARE(record->processId, qint64(0));
        QVERIFY(QFile::remove(copy));
    } else {
        QCOMPARE(got, withPath(failure, folder.path()));
        verifyUntouched(folder, entries);
    }
    QCOMPARE(contentOf(second), contentOf(folder.path()));
}

void TestFileFaults::ownerOrModeThatCannotBeSetStopsTheSave_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("otherOwner");
    // The new file kept the temporary file's mode 0600 without a word.
    QTest::newRow("mode") << QByteArray(FaultShim::failFchmod) << false;
    QTest::newRow("owner") << QByteArray(FaultShim::failFchown) << true;
}

void TestFileFaults::ownerOrModeThatCannotBeSetStopsTheSave()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, otherOwner);
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    if (otherOwner && !isRoot())
        QSKIP("making a file of another owner needs root");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    if (otherOwner)
        QVERIFY(setOwner(folder.path(), int(nobodyId), int(nobodyId)));
    const Metadata before = metadataOf(folder.path());
    QString failure;
    {
        ScopedEnvironment armed(fault.constData(), "1");
        failure = save(folder.path());
    }
    QCOMPARE(failure, message("Cannot create file \"%1\". %2", folder.path(), ioError));
    verifyUntouched(folder);
    QCOMPARE(metadataOf(folder.path()), before);
}

void TestFileFaults::abandonedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("hardLinked"); // written over in place
    QTest::addColumn<qint64>("written");
    QTest::newRow("new file, nothing written") << false << qint64(0);
    QTest::newRow("new file, half written") << false << qint64(m_content.size() / 2);
    QTest::newRow("in place, nothing written") << true << qint64(0);
    QTest::newRow("in place, half written") << true << qint64(m_content.size() / 2);
}

void TestFileFaults::abandonedSaveLeavesTheOldFile()
{
    QFETCH(bool, hardLinked);
    QFETCH(qint64, written);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    QStringList entries{QStringLiteral("old.fxt")};
    if (hardLinked) {
        entries += QStringLiteral("second.fxt");
        QVERIFY(makeHardLink(folder.path(), folder.filePath(entries.last())));
    }
    const QString failure = failureOf([&] {
        SafeFileWriter writer(folder.path());
        writer.write(QByteArrayView(m_content).first(written));
    });
    QCOMPARE(failure, QString());
    verifyUntouched(folder, entries);
}

void TestFileFaults::longestNamesAreSaved_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("hardLinked"); // written over in place, with a copy beside
    // The temporary file's name was the file's with six characters more,
    // too long for names from 250 bytes on.
    QTest::newRow("249 bytes") << 249 << false;
    QTest::newRow("255 bytes") << 255 << false;
    QTest::newRow("255 bytes, in place") << 255 << true;
}

void TestFileFaults::longestNamesAreSaved()
{
    QFETCH(int, length);
    QFETCH(bool, hardLinked);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    if (::pathconf(QFile::encodeName(folder.folder()).constData(), _PC_NAME_MAX) < length)
        QSKIP("the file system does not take names this long");
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".fxt");
    const QString path = folder.filePath(name);
    QVERIFY(QFile::rename(folder.path(), path));
    QStringList entries{name};
    if (hardLinked) {
        QVERIFY(makeHardLink(path, folder.filePath(QStringLiteral("second.fxt"))));
        entries += QStringLiteral("second.fxt");
        entries.sort();
    }

    QCOMPARE(save(path), QString());
    QCOMPARE(contentOf(path), m_content);
    QCOMPARE(folder.entries(), entries);
    QCOMPARE(m_cache->files(), QStringList());
}

void TestFileFaults::contentTooLargeToBeReadAgainIsNotSaved_data()
{
    QTest::addColumn<qint64>("overTheLimit");
    // A file read with LF line ends is saved with CR LF: one just under the
    // limit came out over it, and could not be opened again.
    QTest::newRow("one byte over the limit") << qint64(1);
    QTest::newRow("at the limit") << qint64(0);
}

void TestFileFaults::contentTooLargeToBeReadAgainIsNotSaved()
{
    QFETCH(qint64, overTheLimit);
    constexpr qint64 needed = FileContent::maximumSize + (qint64(1) << 30);
    if (availableMemory() < needed)
        QSKIP("building a table of 2 GB needs 3 GB of free memory");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    const qint64 savedSize = FileContent::maximumSize + overTheLimit;
    EntryTable table;
    FxtReader::load(linesSavedAs(savedSize), table, QStringLiteral("large.fxt"));
    QCOMPARE(FxtFormat::serializedSize(table), savedSize);

    // A save that gets past the check stops at its first write.
    QString failure;
    {
        ScopedFileSizeLimit sizeLimit{0};
        QVERIFY2(sizeLimit.isValid(), "cannot lower RLIMIT_FSIZE");
        failure = failureOf([&] { FxtWriter::write(table, folder.path()); });
    }
    if (overTheLimit)
        QCOMPARE(failure, QStringLiteral("File \"%1\" is too large to be saved (2 GB at the most)")
                              .arg(QFileInfo(folder.path()).absoluteFilePath()));
    else
        QCOMPARE(failure, streamWriteError);
    verifyUntouched(folder);
}

namespace {

// Another program's change to the file at path, made between the read and
// the save: what it leaves there.
QByteArray changeFile(const QString &path, const QString &change)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before = {};
    ::stat(name.constData(), &before);
    QByteArray content = contentOf(path);
    if (change == QLatin1String("line appended")) {
        content += "OTHER line\r\n";
    } else if (change == QLatin1String("same size, its time set back")) {
        // What touch -r does after an edit: size and modification time as
        // they were, to the nanosecond.
        content[content.size() - 3] = 'X';
    } else if (change == QLatin1String("replaced by a new file")) {
        content = "OTHER 1\r\n";
        const QString other = path + QStringLiteral(".other");
        QFile file(other);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        file.close();
        return ::rename(QFile::encodeName(other).constData(), name.constData()) == 0 ? content
                                                                                     : QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(content) != content.size())
        return {};
    file.close();
    if (change == QLatin1String("same size, its time set back")) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        if (::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
            return {};
    }
    return content;
}

// The folder's names once old.fxt has a second hard link, second.fxt, where
// hardLinked asks for one (a file that has one is written over in place);
// empty when it cannot be made.
QStringList namesWithSecondLink(const FolderWithFile &folder, bool hardLinked)
{
    if (!hardLinked)
        return {QStringLiteral("old.fxt")};
    if (!makeHardLink(folder.path(), folder.filePath(QStringLiteral("second.fxt"))))
        return {};
    return {QStringLiteral("old.fxt"), QStringLiteral("second.fxt")};
}

// The check a save of a file that was read makes before it replaces it.
std::function<void()> unchangedCheck(const DiskFile &disk)
{
    return [&disk] {
        if (!disk.isUnchanged())
            throw DocumentError::changedWhileSaving(disk.path());
    };
}

} // namespace

void TestFileFaults::changeAfterTheReadIsNotSavedOver_data()
{
    QTest::addColumn<QString>("change");  // empty: none
    QTest::addColumn<bool>("hardLinked"); // written over in place
    for (const bool inPlace : {false, true}) {
        const char *way = inPlace ? ", in place" : "";
        QTest::addRow("nobody else%s", way) << QString() << inPlace;
        QTest::addRow("line appended%s", way) << "line appended" << inPlace;
        // The size and the modification time are as they were: only the
        // change time shows it.
        QTest::addRow("same size, its time set back%s", way)
            << "same size, its time set back" << inPlace;
    }
    QTest::newRow("replaced by a new file") << "replaced by a new file" << false;
}

void TestFileFaults::changeAfterTheReadIsNotSavedOver()
{
    QFETCH(QString, change);
    QFETCH(bool, hardLinked);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    const QStringList entries = namesWithSecondLink(folder, hardLinked);
    QVERIFY(!entries.isEmpty());
    DiskFile disk = DiskFile::at(folder.path());
    disk.setContent(contentOf(folder.path()));
    QByteArray left = folder.oldContent();
    if (!change.isEmpty()) {
        left = changeFile(folder.path(), change);
        QVERIFY(!left.isEmpty());
    }

    const QString failure =
        failureOf([&] { FxtWriter::write(*m_table, folder.path(), unchangedCheck(disk)); });
    if (change.isEmpty()) {
        QCOMPARE(failure, QString());
        verifySaved(folder, entries);
        return;
    }
    QCOMPARE(failure, QStringLiteral("File \"%1\" was changed by another program while it was "
                                     "saved; nothing was written")
                          .arg(QFileInfo(folder.path()).absoluteFilePath()));
    QCOMPARE(folder.content(), left);
    QCOMPARE(folder.entries(), entries);
    QCOMPARE(m_cache->files(), QStringList());
}

void TestFileFaults::savesToOneFileNeverInterleave_data()
{
    QTest::addColumn<bool>("hardLinked"); // written over in place
    QTest::newRow("replacing the file") << false;
    QTest::newRow("in place") << true;
}

void TestFileFaults::savesToOneFileNeverInterleave()
{
    QFETCH(bool, hardLinked);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    QVERIFY(!namesWithSecondLink(folder, hardLinked).isEmpty());
    const DiskFile disk = DiskFile::at(folder.path());
    ScopedWatchdog watchdog(60, "a save waiting for the lock of another");

    // The test is the other save: it holds the lock while it writes.
    SaveLock other;
    QVERIFY(other.lock(folder.path()));
    std::atomic<bool> done = false;
    QString failure;
    std::thread saving([&] {
        failure =
            failureOf([&] { FxtWriter::write(*m_table, folder.path(), unchangedCheck(disk)); });
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool waited = !done;
    const QByteArray otherContent =
        changeFile(folder.path(), hardLinked ? QStringLiteral("line appended")
                                             : QStringLiteral("replaced by a new file"));
    other.unlock();
    saving.join();

    QVERIFY2(waited, "the save did not wait for the other one");
    QVERIFY(!otherContent.isEmpty());
    QVERIFY2(failure.contains(QLatin1String("was changed by another program")),
             qPrintable(failure));
    QCOMPARE(folder.content(), otherContent);
    QCOMPARE(m_cache->files(), QStringList());
}

void TestFileFaults::fileSystemWithoutPermissionsIsSavedOver_data()
{
    QTest::addColumn<QByteArray>("fault"); // empty: a FAT file system of its own
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("otherOwner"); // so that fchown() is called at all
    // A FAT through FUSE: "Cannot create file ... Function not implemented".
    QTest::newRow("fchmod not implemented") << QByteArray(FaultShim::failFchmod) << ENOSYS << false;
    QTest::newRow("fchmod not supported")
        << QByteArray(FaultShim::failFchmod) << EOPNOTSUPP << false;
    QTest::newRow("fchown not implemented") << QByteArray(FaultShim::failFchown) << ENOSYS << true;
    QTest::newRow("FAT on a loop device") << QByteArray() << 0 << false;
}

void TestFileFaults::fileSystemWithoutPermissionsIsSavedOver()
{
    QFETCH(QByteArray, fault);
    QFETCH(int, code);
    QFETCH(bool, otherOwner);
    if (fault.isEmpty()) {
        // mkfs.vfat is not installed where this runs, nor is a FUSE FAT;
        // the rows above give the system's answers of such a file system.
        QSKIP("making a FAT file system needs mkfs.vfat (dosfstools) and root, or a FUSE FAT");
    }
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    if (otherOwner && !isRoot())
        QSKIP("making a file of another owner needs root");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    if (otherOwner)
        QVERIFY(setOwner(folder.path(), int(nobodyId), int(nobodyId)));
    QString failure;
    {
        ScopedEnvironment armed(fault.constData(), "1");
        ScopedEnvironment errorCode(FaultShim::fchmodErrno, QByteArray::number(code));
        failure = save(folder.path());
    }
    QCOMPARE(failure, QString());
    verifySaved(folder);
}

void TestFileFaults::contentHashIgnoresHowTheContentIsCut_data()
{
    QTest::addColumn<qint64>("piece");
    QTest::newRow("whole") << qint64(0);
    QTest::newRow("bytes one by one") << qint64(1);
    QTest::newRow("odd pieces") << qint64(4093);
    QTest::newRow("pieces of a block and one byte") << qint64((1 << 16) + 1);
}

void TestFileFaults::contentHashIgnoresHowTheContentIsCut()
{
    QFETCH(qint64, piece);
    const QByteArray content = patternBytes(3 * (1 << 16) + 123);
    ContentHash hash;
    for (qint64 at = 0; at < content.size(); at += piece ? piece : content.size())
        hash.add(QByteArrayView(content).sliced(at).first(
            std::min<qint64>(piece ? piece : content.size(), content.size() - at)));
    QCOMPARE(hash.result(), ContentHash::of(content));
    QByteArray changed = content;
    changed[changed.size() / 2] = '\0';
    QVERIFY(ContentHash::of(changed) != ContentHash::of(content));
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A fault that no call of the program reaches would let its rows pass for
// nothing: each one must be counted by the shim.
QString TestFileFaults::save(const QString &path, bool unnamedFiles)
{
    std::optional<ScopedEnvironment> named;
    if (!unnamedFiles)
        named.emplace(FaultShim::refuseUnnamedFiles, "1");
    return save(path);
}

void TestFileFaults::everyFaultOfTheShimIsInjected_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("fdatasync") << QByteArray(FaultShim::failFdatasync) << QByteArray("1") << false;
    QTest::newRow("fchmod") << QByteArray(FaultShim::failFchmod) << QByteArray("1") << false;
    QTest::newRow("fdatasync, in place")
        << QByteArray(FaultShim::failFdatasync) << QByteArray("1") << true;
    QTest::newRow("read of the old content")
        << QByteArray(FaultShim::failReadPath) << QByteArray() << true;
    QTest::newRow("open of a file without a name")
        << QByteArray(FaultShim::refuseUnnamedFiles) << QByteArray("1") << false;
    QTest::newRow("open of a file without a name, in place")
        << QByteArray(FaultShim::refuseUnnamedFiles) << QByteArray("1") << true;
}

void TestFileFaults::everyFaultOfTheShimIsInjected()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(bool, inPlace);
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    if (inPlace)
        QVERIFY(makeHardLink(folder.path(), folder.filePath(QStringLiteral("second.fxt"))));
    if (value.isEmpty()) // the file's own path
        value = QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath());
    const int before = faultsInjected();
    {
        ScopedEnvironment fault(variable.constData(), value);
        save(folder.path());
    }
    QVERIFY2(faultsInjected() > before, "the shim was armed, but no call met the fault");
}

void TestFileFaults::fullDiskBesideTakesTheCopyToTheCache_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("unnamedFiles");
    // The file has a second link: saved in place, after a copy of its old
    // content, which as large as the new one has no room beside it.
    QTest::newRow("full before the copy's first write") << qint64(0) << true;
    QTest::newRow("full in the middle of the copy") << qint64(m_content.size() / 2) << true;
    QTest::newRow("full in the middle of a named copy") << qint64(m_content.size() / 2) << false;
}

void TestFileFaults::fullDiskBesideTakesTheCopyToTheCache()
{
    QFETCH(qint64, room);
    QFETCH(bool, unnamedFiles);
    if (!isRoot())
        QSKIP("mounting a small tmpfs to fill up needs root");
    if (!unnamedFiles && !faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    ScopedTmpfs tmpfs(2 * m_content.size() + 2 * chunk);
    if (!tmpfs.isValid())
        QSKIP(qPrintable(QStringLiteral("no tmpfs to fill up: ") + tmpfs.errorText()));
    // As large as the new content: writing over it takes no room.
    QByteArray old = m_content;
    old.replace("Entry", "entry");
    FolderWithFile folder(old, tmpfs.path());
    QVERIFY(folder.isValid());
    const QString second = folder.filePath(QStringLiteral("second.fxt"));
    QVERIFY(makeHardLink(folder.path(), second));
    QVERIFY(fillUp(tmpfs, room));

    QCOMPARE(save(folder.path(), unnamedFiles), QString());
    QCOMPARE(folder.content(), m_content);
    QCOMPARE(contentOf(second), m_content);
    // No half copy beside the file, and the one in the cache removed.
    QCOMPARE(folder.entries(),
             (QStringList{QStringLiteral("old.fxt"), QStringLiteral("second.fxt")}));
    QCOMPARE(m_cache->files(), QStringList());
}

void TestFileFaults::leftoverNewFilesOfEndedSavesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("unnamedFiles");
    const QString ended = QString::number(endedProcessId());
    const QString running = QString::number(::getppid());
    QTest::newRow("of a process that ended") << ".gls" + ended + "-Ab12Cd" << true << true;
    QTest::newRow("of a process that ended, saving without unnamed files")
        << ".gls" + ended + "-Ab12Cd" << true << false;
    QTest::newRow("of a process still running") << ".gls" + running + "-Ab12Cd" << false << true;
    QTest::newRow("of this process")
        << ".gls" + QString::number(::getpid()) + "-Ab12Cd" << false << true;
    // Made before the process id was in the name, or by someone else.
    QTest::newRow("without a process id") << QStringLiteral(".glsAb12Cd") << false << true;
    QTest::newRow("another form") << ".gls" + ended + "-Ab12Cd.bak" << false << true;
}

void TestFileFaults::leftoverNewFilesOfEndedSavesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QFETCH(bool, unnamedFiles);
    if (!unnamedFiles && !faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    const QString leftover = folder.filePath(name);
    QVERIFY(QFile(leftover).open(QIODevice::WriteOnly));
    QCOMPARE(save(folder.path(), unnamedFiles), QString());
    QStringList entries{QStringLiteral("old.fxt")};
    if (!removed)
        entries.prepend(name);
    verifySaved(folder, entries);
}

void TestFileFaults::interruptedSaveIsFoundAndPutBack_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("inCache");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("copyStays");
    // A copy as a save in place leaves it when it is killed, with the file
    // in the state the row names.
    QTest::newRow("file half written") << "half written" << false << true << true;
    QTest::newRow("file half written, copy in the cache") << "half written" << true << true << true;
    QTest::newRow("file not yet cut to the new size")
        << "new written, not cut" << false << true << true;
    QTest::newRow("save completed") << "new" << false << false << false;
    QTest::newRow("save completed, copy in the cache") << "new" << true << false << false;
    QTest::newRow("file not yet touched") << "old" << false << false << false;
    QTest::newRow("saver still running") << "running" << false << false << true;
    QTest::newRow("half copy of a process that ended") << "no record" << false << false << false;
    QTest::newRow("copy of another file") << "other file" << true << false << true;
}

void TestFileFaults::interruptedSaveIsFoundAndPutBack()
{
    QFETCH(QString, state);
    QFETCH(bool, inCache);
    QFETCH(bool, found);
    QFETCH(bool, copyStays);
    const QByteArray old = oldContent + "OLD3 and more of the old content, longer than the new\r\n";
    const QByteArray fresh = "NEW1 the new content\r\n";
    FolderWithFile folder(old);
    QVERIFY(folder.isValid());

    InterruptedSave::Record record;
    record.target = InterruptedSave::recordedPath(folder.path());
    record.oldSize = old.size();
    record.processId = endedProcessId();
    QByteArray now = old;
    if (state == QStringLiteral("half written")) {
        now = fresh + old.mid(fresh.size() / 2);
    } else if (state == QStringLiteral("new written, not cut")) {
        now = fresh + old.mid(fresh.size());
        record.newSize = fresh.size();
    } else if (state == QStringLiteral("new")) {
        now = fresh;
        record.newSize = fresh.size();
    } else if (state == QStringLiteral("running")) {
        now = fresh;
        record.processId = ::getppid();
    } else if (state == QStringLiteral("other file")) {
        now = fresh;
        record.target = QDir::cleanPath(folder.filePath(QStringLiteral("other.fxt")));
    }
    QFile file(folder.path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(now) == now.size());
    file.close();

    const QString copyFolder = inCache ? InterruptedSave::cacheFolder() : folder.folder();
    QVERIFY(QDir().mkpath(copyFolder));
    const QString copyPath =
        copyFolder + "/.old.fxt~" + QString::number(record.processId) + "-Xy12Zw";
    QFile copy(copyPath);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(old);
    if (state != QStringLiteral("no record"))
        copy.write(InterruptedSave::encode(record));
    copy.close();

    const std::optional<InterruptedSave> save = InterruptedSave::find(folder.path());
    QCOMPARE(save.has_value(), found);
    QCOMPARE(QFile::exists(copyPath), copyStays);
    if (save) {
        QCOMPARE(save->copyPath(), copyPath);
        QCOMPARE(save->message(),
                 QStringLiteral("A save of \"%1\" was interrupted; its content before that save "
                                "is kept in \"%2\".")
                     .arg(folder.path(), copyPath));
        save->restore();
        QCOMPARE(folder.content(), old);
        QVERIFY(!QFile::exists(copyPath));
        QVERIFY(!InterruptedSave::find(folder.path()));
    } else {
        QCOMPARE(folder.content(), now); // looked at, never written
    }
    QFile::remove(copyPath);
}

QTEST_APPLESS_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
