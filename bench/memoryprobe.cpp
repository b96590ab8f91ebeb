/*
 * Measures the memory that loading one file takes, in a process of its own. measureInChild() runs
 * the program with the probe option. In the child, runChild() loads a one-line warm-up document,
 * reads the resident size, loads the file and prints the figures after a tag. parseReply() then
 * turns that line back into MemoryFigures. Resident sizes come from /proc/self/statm, the peak
 * from VmHWM in /proc/self/status.
 */
#include "memoryprobe.h"

#include "documenterror.h"
#include "entrytable.h"
#include "fxtreader.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <unistd.h> // the benchmark is built on POSIX systems only

namespace glossmere {

namespace {

constexpr QByteArrayView replyTag = "memory:";

QByteArray readProcFile(const char *path)
{
    // /proc files report a size of 0: read them as a stream.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

MemoryFigures parseReply(const QByteArray &output)
{
    MemoryFigures figures;
    // The tag is looked for anywhere, since the child's stderr is merged into its output; without
    // the tag, the whole output becomes the error, such as a DocumentError's message.
    const qsizetype at = output.indexOf(replyTag);
    if (at < 0) {
        figures.error = QString::fromLocal8Bit(output.trimmed());
        return figures;
    }
    const QList<QByteArray> fields = output.mid(at + replyTag.size()).simplified().split(' ');
    // The fields in order: resident before, resident after, peak, table bytes, entries.
    if (fields.size() < 5) {
        figures.error = QStringLiteral("unreadable reply");
        return figures;
    }
    figures.residentBefore = fields[0].toLongLong();
    figures.residentAfter = fields[1].toLongLong();
    figures.peakResident = fields[2].toLongLong();
    figures.tableBytes = fields[3].toLongLong();
    figures.entries = fields[4].toLongLong();
    // A -1 from residentBytes() in the child, where statm is missing, makes the figures invalid.
    figures.valid = figures.residentBefore > 0 && figures.residentAfter > 0;
    if (!figures.valid)
        figures.error = QStringLiteral("no /proc/self/statm on this system");
    return figures;
}

} // namespace

qint64 MemoryProbe::residentBytes()
{
    const QList<QByteArray> fields = readProcFile("/proc/self/statm").simplified().split(' ');
    if (fields.size() < 2)
        return -1;
    // statm's second field is the resident size in pages: with 4096-byte pages, 2500 pages give
    // 10,240,000 bytes.
    return fields[1].toLongLong() * static_cast<qint64>(sysconf(_SC_PAGESIZE));
}

qint64 MemoryProbe::peakResidentBytes()
{
    const QByteArray status = readProcFile("/proc/self/status");
    const qsizetype at = status.indexOf("VmHWM:");
    if (at < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', at);
    // The line reads like "VmHWM:  12345 kB"; simplified and split, its second field is in kB, so
    // 12345 gives 12,641,280 bytes.
    const QList<QByteArray> fields = status.mid(at, end - at).simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() * 1024 : -1; // in kB
}

int MemoryProbe::runChild(const QString &path)
{
    {
        // What any document takes once, not the file: the code page's
        // tables and converter, the pages of the code that reads.
        EntryTable warmUp;
        // The warm-up table is destroyed at the end of its scope, before any measurement.
        FxtReader::load("KEY text\r\n", warmUp, QStringLiteral("warm-up"));
    }
    EntryTable table;
    // Taken once the empty table exists, so the growth counts only what reading the file adds.
    const qint64 before = residentBytes();
    try {
        FxtReader::read(path, table);
    } catch (const DocumentError &error) {
        QTextStream(stderr) << error.message() << '\n';
        return 1;
    }
    const qint64 after = residentBytes();
    QTextStream(stdout) << replyTag.toByteArray() << ' ' << before << ' ' << after << ' '
                        << peakResidentBytes() << ' ' << table.memoryUsage() << ' '
                        << table.entryCount() << '\n';
    return 0;
}

MemoryFigures MemoryProbe::measureInChild(const QString &program, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {QStringLiteral("--%1").arg(QLatin1String(childOption)), path});
    // Two minutes at most; a child that takes longer is killed and waited for, so no process is
    // left running.
    if (!child.waitForFinished(120'000)) {
        child.kill();
        child.waitForFinished();
        MemoryFigures failed;
        failed.error = QStringLiteral("the probe did not finish: ") + child.errorString();
        return failed;
    }
    return parseReply(child.readAll());
}

} // namespace glossmere
