// The file handling of the document core under faults: files and folders
// that cannot be read or replaced, a disk that fills up, a sync and reads
// that fail. A save that fails must leave the old file byte for byte and no
// temporary file beside it; a read that fails must fail whole.

#include "faults/faultfixtures.h"
#include "faults/faultshim.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "support/entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

using namespace glossmere;

namespace {

constexpr qint64 chunk = 1 << 20; // what SafeFileWriter writes at a time
constexpr qint64 pageSize = 4096;

const QByteArray oldContent = "# The file as it was before the save\r\nOLD1 kept\r\nOLD2 byte for byte\r\n";
const QString streamWriteError = QStringLiteral("Stream write error");
const QString ioError = QStringLiteral("Input/output error");
const QString permissionDenied = QStringLiteral("Permission denied");

QString message(const char *pattern, const QString &path, const QString &systemText)
{
    return QString::fromLatin1(pattern).arg(QFileInfo(path).absoluteFilePath(), systemText);
}

QString shortRead(qint64 got, qint64 expected)
{
    return QStringLiteral("Only %1 of its %2 bytes could be read").arg(got).arg(expected);
}

// Some 3.5 MiB of entries: three whole chunks of the writer and a short one.
QByteArray manyEntries()
{
    QByteArray content;
    for (int i = 0; content.size() < 3 * chunk + chunk / 2; ++i) {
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

// After a save that failed: the old file as it was, and nothing beside it.
void verifyUntouched(const FolderWithFile &folder)
{
    QCOMPARE(folder.content(), folder.oldContent());
    QCOMPARE(folder.entries(), QStringList{QStringLiteral("old.fxt")});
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

} // namespace

class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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

private:
    // The message of a failing save, or empty; the system's reason for it
    // goes to m_reason.
    QString save(const QString &path);

    std::unique_ptr<EntryTable> m_table = std::make_unique<EntryTable>();
    QByteArray m_content; // what saving m_table writes
    QString m_reason;
};

void TestFileFaults::initTestCase()
{
    FxtReader::load(manyEntries(), *m_table, QStringLiteral("many.fxt"));
    m_content = FxtFormat::serialize(*m_table);
    QVERIFY(m_content.size() > 3 * chunk && m_content.size() % chunk != 0);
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
    QCOMPARE(outcome->failure, message("Cannot open file \"%1\". %2", folder.path(), permissionDenied));
    QCOMPARE(outcome->entryCount, 0);
}

void TestFileFaults::savingWithoutPermission_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("failure");
    // A rename needs only the folder's permission: the file's own must stop
    // the save as well.
    QTest::newRow("folder not writable") << 0555 << 0666 << "Cannot create file \"%1\". Permission denied";
    QTest::newRow("file not writable") << 0777 << 0444
                                       << "Cannot create file \"%1\". Existing file %1 is not writable";
}

void TestFileFaults::savingWithoutPermission()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QString, failure);
    FolderWithFile folder(oldContent);
    QVERIFY(folder.isValid());
    ScopedMode file(folder.path(), mode_t(fileMode));
    ScopedMode dir(folder.folder(), mode_t(folderMode));
    QVERIFY(file.isValid() && dir.isValid());

    QString problem;
    const auto outcome = runUnprivileged([&] { return Outcome{save(folder.path())}; }, &problem);
    if (!outcome)
        QSKIP(qPrintable(problem));
    QCOMPARE(outcome->failure, failure.arg(folder.path()));
    verifyUntouched(folder);
}

void TestFileFaults::savingOverAProtectedFile_data()
{
    QTest::addColumn<bool>("onFolder");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("failure");
    const QString notPermitted = QStringLiteral("Cannot create file \"%1\". Operation not permitted");
    // QSaveFile sees that it may not write the file and stops before
    // writing; the append-only file lets it go as far as the rename.
    QTest::newRow("immutable file") << false << int(FS_IMMUTABLE_FL)
                                    << "Cannot create file \"%1\". Existing file %1 is not writable";
    QTest::newRow("append-only file") << false << int(FS_APPEND_FL) << notPermitted;
    QTest::newRow("immutable folder") << true << int(FS_IMMUTABLE_FL) << notPermitted;
    QTest::newRow("append-only folder") << true << int(FS_APPEND_FL) << notPermitted;
}

void TestFileFaults::savingOverAProtectedFile()
{
    QFETCH(bool, onFolder);
    QFETCH(int, flag);
    QFETCH(QString, failure);
    std::unique_ptr<FolderWithFile> folder;
    std::unique_ptr<ScopedInodeFlag> protection; // destroyed before the folder
    QStringList problems;
    for (const QString &base : flagKeepingBases()) {
        folder = std::make_unique<FolderWithFile>(oldContent, base);
        QVERIFY(folder->isValid());
        protection = std::make_unique<ScopedInodeFlag>(onFolder ? folder->folder() : folder->path(), flag);
        if (protection->isValid())
            break;
        problems += base + QStringLiteral(": ") + protection->errorText();
        protection.reset();
    }
    if (!protection)
        QSKIP(qPrintable(QStringLiteral("cannot set the inode flag (needs root and ext4, xfs or btrfs): ") +
                         problems.join(QStringLiteral("; "))));

    QCOMPARE(save(folder->path()), failure.arg(folder->path()));
    protection.reset();
    QCOMPARE(folder->content(), oldContent);
    // QSaveFile links its unnamed temporary file to a name beside the target
    // before renaming it over; in an append-only folder neither the rename nor
    // the removal of that name would work, so the save must not even start.
    QCOMPARE(folder->entries(), QStringList{QStringLiteral("old.fxt")});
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
    QTest::addColumn<qint64>("delivered");
    QTest::addColumn<bool>("endsEarly");
    QTest::addColumn<QString>("systemText");
    const qint64 size = m_content.size();
    QTest::newRow("error at the first byte") << qint64(0) << false << ioError;
    QTest::newRow("error in the middle") << chunk + 7 << false << ioError;
    QTest::newRow("error at the last byte") << size - 1 << false << ioError;
    QTest::newRow("end of file at the first byte") << qint64(0) << true << shortRead(0, size);
    QTest::newRow("end of file in the middle") << chunk + 7 << true << shortRead(chunk + 7, size);
}

void TestFileFaults::readErrorFailsTheWholeRead()
{
    QFETCH(qint64, delivered);
    QFETCH(bool, endsEarly);
    QFETCH(QString, systemText);
    if (!faultShimLoaded())
        QSKIP("the fault shim is not preloaded: run the test through ctest, which sets LD_PRELOAD");
    FolderWithFile folder(m_content);
    QVERIFY(folder.isValid());
    const QByteArray canonicalPath = QFile::encodeName(QFileInfo(folder.path()).canonicalFilePath());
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
    QCOMPARE(readInto(folder.path()).entryCount, m_table->entryCount());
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
    QTest::newRow("random access, fails in the middle") << n << false << n << qint64(4096) << n / 2 << ioError;
    QTest::newRow("random access, fails at the last byte") << n << false << n << qint64(4096) << n - 1 << ioError;
    QTest::newRow("sequential, fails at once") << n << true << qint64(0) << n << qint64(0) << ioError;
    QTest::newRow("sequential, fails past the first buffer") << n << true << qint64(0) << qint64(8192) << qint64(70000)
                                                              << ioError;
    QTest::newRow("random access, ends before its size") << n << false << n + 5000 << qint64(4096) << qint64(-1)
                                                         << shortRead(n, n + 5000);
    QTest::newRow("random access, delivers nothing") << qint64(0) << false << n << n << qint64(-1) << shortRead(0, n);
    QTest::newRow("random access in pieces, whole") << n << false << n << qint64(777) << qint64(-1) << QString();
    QTest::newRow("sequential in pieces, whole") << n << true << qint64(0) << qint64(777) << qint64(-1) << QString();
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

QTEST_APPLESS_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
