#include "interruptedsave.h"

#include "documenterror.h"
#include "filetransfer.h"
#include "nativefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace glossmere {

namespace {

// The record ends in a line of fixed length: the record's own length and a
// mark, so that it is found from the end of the copy without a scan.
const QByteArray mark = QByteArrayLiteral(" GLSCOPY1\n");
constexpr qsizetype lengthDigits = 10;
constexpr qsizetype tailSize = lengthDigits + 10; // mark.size()
// More than any path needs; a longer "record" is no record.
constexpr qint64 largestRecord = 1 << 16;

Qt::CaseSensitivity pathCase()
{
#ifdef Q_OS_WIN
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool readExactly(NativeFile &file, char *data, qint64 size, NativeError *error)
{
    for (qint64 done = 0; done < size;) {
        const qint64 n = file.read(data + done, size - done, error);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether the file at path holds bytes, and nothing else, read from copy.
bool holds(const QString &path, NativeFile &copy, qint64 size)
{
    NativeFile file;
    NativeError error;
    if (!file.openForReading(path, &error) || file.info().size != size || !copy.seek(0, &error))
        return false;
    QByteArray mine(FileTransfer::chunkSize, Qt::Uninitialized);
    QByteArray theirs(FileTransfer::chunkSize, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min<qint64>(mine.size(), size - done);
        if (!readExactly(file, mine.data(), n, &error) ||
            !readExactly(copy, theirs.data(), n, &error))
            return false;
        if (std::memcmp(mine.constData(), theirs.constData(), size_t(n)) != 0)
            return false;
        done += n;
    }
    return true;
}

// The process that made the copy called name, from its name
// ("NAME~PID-XXXXXX"); 0 for a name of another form.
qint64 makerOf(const QString &name)
{
    const qsizetype tilde = name.lastIndexOf(QLatin1Char('~'));
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    if (tilde < 0 || dash < tilde || name.size() != dash + 7)
        return 0;
    bool ok = false;
    const qint64 id = name.mid(tilde + 1, dash - tilde - 1).toLongLong(&ok);
    return ok ? id : 0;
}

} // namespace

QString InterruptedSave::cacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/glossmere");
}

QString InterruptedSave::recordedPath(const QString &path)
{
    NativeError error;
    const QString target = NativeFile::followLinks(path, &error);
    return target.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(target).absoluteFilePath());
}

QByteArray InterruptedSave::encode(const Record &record)
{
    QByteArray body =
        QByteArrayLiteral("\nGlossmere: the old content above, of a save in place\nfile=") +
        QFile::encodeName(record.target).toPercentEncoding("/") + QByteArrayLiteral("\nold=") +
        QByteArray::number(record.oldSize) + QByteArrayLiteral("\nnew=") +
        QByteArray::number(record.newSize) + QByteArrayLiteral("\nprocess=") +
        QByteArray::number(record.processId) + QByteArrayLiteral("\n");
    const qsizetype length = body.size() + tailSize;
    return body + QByteArray::number(length).rightJustified(lengthDigits, '0') + mark;
}

std::optional<InterruptedSave::Record> InterruptedSave::readRecord(const QString &path)
{
    NativeFile file;
    NativeError error;
    if (!file.openForReading(path, &error))
        return std::nullopt;
    const qint64 size = file.info().size;
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (size < tailSize || !file.seek(size - tailSize, &error) ||
        !readExactly(file, tail.data(), tailSize, &error) || !tail.endsWith(mark))
        return std::nullopt;
    bool ok = false;
    const qint64 length = tail.left(lengthDigits).toLongLong(&ok);
    if (!ok || length < tailSize || length > largestRecord || length > size)
        return std::nullopt;
    QByteArray body(length - tailSize, Qt::Uninitialized);
    if (!file.seek(size - length, &error) || !readExactly(file, body.data(), body.size(), &error))
        return std::nullopt;
    Record record;
    int found = 0;
    for (const QByteArray &line : body.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (name == "file") {
            record.target = QFile::decodeName(QByteArray::fromPercentEncoding(value));
            ++found;
        } else if (name == "old" || name == "new" || name == "process") {
            const qint64 number = value.toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            (name == "old"   ? record.oldSize
             : name == "new" ? record.newSize
                             : record.processId) = number;
            ++found;
        }
    }
    if (found != 4 || record.target.isEmpty() || record.oldSize != size - length)
        return std::nullopt;
    return record;
}

bool InterruptedSave::writeRecord(NativeFile &copy, const Record &record, QString *errorText)
{
    const QByteArray bytes = encode(record);
    NativeError error;
    if (copy.seek(record.oldSize, &error) && FileTransfer::writeWhole(copy, bytes, &error) &&
        copy.resize(record.oldSize + bytes.size(), &error) && copy.sync(&error))
        return true;
    if (errorText)
        *errorText = error.text;
    return false;
}

InterruptedSave::State InterruptedSave::stateOf(const QString &target, const QString &copyPath,
                                                const Record &record)
{
    // Saves are made one at a time in a process: a copy of this process's
    // own is left over from an earlier one.
    if (record.processId != 0 && record.processId != QCoreApplication::applicationPid() &&
        NativeFile::isProcessRunning(record.processId))
        return Running;
    NativeError error;
    const NativeFileInfo info = NativeFile::info(target, &error);
    if (info.kind != NativeFileInfo::Regular)
        return Interrupted;
    // The new size is recorded once every new byte is on the disk; all that
    // may be missing then is the cut to that size.
    if (record.newSize >= 0 && info.size == record.newSize)
        return Completed;
    NativeFile copy;
    if (info.size == record.oldSize && copy.openForReading(copyPath, &error) &&
        holds(target, copy, record.oldSize))
        return Untouched;
    return Interrupted;
}

std::optional<InterruptedSave> InterruptedSave::find(const QString &path)
{
    const QString target = recordedPath(path);
    if (target.isEmpty())
        return std::nullopt;
    const QFileInfo targetInfo(target);
    // Beside the file under its name or the short one; in the cache folder
    // under any.
    struct Place
    {
        QString folder;
        QStringList patterns;
    };
    const QList<Place> places{
        {targetInfo.path(),
         {QLatin1Char('.') + targetInfo.fileName() + QLatin1Char('~') + QLatin1Char('*'),
          QStringLiteral(".gls*")}},
        {cacheFolder(), {}}};
    for (const Place &place : places) {
        if (place.folder.isEmpty())
            continue;
        const QDir folder(place.folder);
        const QStringList names =
            folder.entryList(place.patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : names) {
            const QString copyPath = folder.filePath(name);
            if (copyPath == target)
                continue;
            const std::optional<Record> record = readRecord(copyPath);
            if (!record) {
                // A copy gets its record before a byte goes over the file:
                // one without is half made, by a process that ended.
                const qint64 maker = makerOf(name);
                if (maker > 0 && maker != QCoreApplication::applicationPid() &&
                    !NativeFile::isProcessRunning(maker))
                    NativeFile::remove(copyPath);
                continue;
            }
            if (record->target.compare(target, pathCase()) != 0)
                continue;
            switch (stateOf(target, copyPath, *record)) {
            case Running:
                break;
            case Completed:
            case Untouched:
                NativeFile::remove(copyPath);
                break;
            case Interrupted: {
                InterruptedSave save;
                save.m_path = path;
                save.m_copyPath = copyPath;
                save.m_record = *record;
                return save;
            }
            }
        }
    }
    return std::nullopt;
}

QString InterruptedSave::message() const
{
    return QStringLiteral(
               "A save of \"%1\" was interrupted; its content before that save is kept in "
               "\"%2\".")
        .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()),
             QDir::toNativeSeparators(QFileInfo(m_copyPath).absoluteFilePath()));
}

void InterruptedSave::restore() const
{
    NativeFile copy;
    NativeFile file;
    NativeError error;
    if (!copy.openForUpdate(m_copyPath, &error))
        throw DocumentError::cannotOpen(m_copyPath, error.text);
    // Marked as this process's, with no new content, while it is written
    // back: others leave it alone, and a crash on the way leaves a file
    // that is not the old one and is said to be so.
    Record record = m_record;
    record.newSize = -1;
    record.processId = QCoreApplication::applicationPid();
    QString text;
    if (!writeRecord(copy, record, &text))
        throw DocumentError::cannotCreate(m_copyPath, text);
    const auto fail = [&](const QString &reason) {
        record.processId = 0;
        writeRecord(copy, record, nullptr);
        throw DocumentError::oldContentKeptIn(m_path, m_copyPath, reason);
    };
    if (!file.openForUpdate(record.target, &error))
        fail(error.text);
    const NativeFileInfo before = file.info();
    qint64 copied = 0;
    if (!copy.seek(0, &error) ||
        !FileTransfer::copy(copy, file, record.oldSize, &error, nullptr, &copied))
        fail(error.text);
    if (copied != record.oldSize)
        fail(QStringLiteral("The copy is shorter than its record says"));
    if (!file.resize(record.oldSize, &error) || !file.sync(&error))
        fail(error.text);
    // Writing clears set-user-ID and set-group-ID for a writer who is not root.
    if (file.info().mode != before.mode)
        file.setMode(before, nullptr);
    file.close();
    copy.close();
    NativeFile::remove(m_copyPath);
}

} // namespace glossmere
