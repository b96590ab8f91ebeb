// bench_document: speed and memory of the document core on large files.
//
// Build it optimised, in a build folder of its own, and run it by hand:
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench -j2 --target bench_document
//   build-bench/bench/bench_document --sizes 10000,100000,1000000 --runs 5
//
// Options: --sizes (entry counts), --runs (at least 5 for sound medians),
// --ops (operations of each kind), --dir (the files' folder, by default
// glossmere-bench in the temporary folder), --seed, --warm-allocator.
//
// It makes (or reuses) seeded, shuffled FXT files of the given entry counts
// in --dir, then measures each figure --runs times and prints min, median
// and max:
//   - baseline: the file read whole into memory of the reader's kind (a
//     buffer of the file's size, backed by huge pages where the reader asks
//     for them) and cut into lines and key/text with memchr, the least any
//     reader has to do;
//   - read: FxtReader::read into a fresh EntryTable, as a multiple of the
//     baseline;
//   - write: FxtWriter::write (safe save) as a multiple of one write() and
//     fsync() of the same bytes to a plain file;
//   - --ops appends, key renames and row deletes (at random rows, and near a
//     current row that moves as a user's would) on the loaded table, per
//     operation;
//   - memory: EntryTable::memoryUsage() and the resident set growth of a
//     child process that loads the file, as multiples of the file's size;
//   - the game's marks (GameMarks) of the table read: those of the first
//     screen and the count of all, against the read; next mark from the
//     top of a table whose last entry alone is marked, against a look at
//     a byte an entry; setText with the marks following, against setText
//     alone; the marks' bytes an entry; and the keys of a folder's three
//     files of 300 to 4,000 entries (GameFolder), against reading them.
//     --marks-only measures these alone.
// Goals on multiples are judged at every size; every figure of the largest
// size is also compared with the next smaller size (the two reference
// figures, baseline and plain write, get no verdict there: they show how the
// machine scales). The written files are removed at the end;
// the generated ones are kept for next time.
//
// Where first touches of fresh memory are slow (some virtual machines), a
// buffer above the allocator's mmap threshold (32 MB) costs more to fault in
// than to fill, at 1M entries but not at 100k. --warm-allocator makes the
// allocator keep freed memory, so that the timed runs reuse touched pages
// and show the code's own cost; the header prints what a first touch costs.

#include "benchreport.h"
#include "fxtgenerator.h"
#include "memoryprobe.h"

#include "documenterror.h"
#include "entrytable.h"
#include "filecontent.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "gamefolder.h"
#include "gamemarks.h"
#include "memoryadvice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace glossmere;

namespace {

struct Options
{
    QList<qsizetype> sizes;
    int runs = 5;
    int operations = 10000;
    QString folder;
    std::uint64_t seed = 1;
    bool warmAllocator = false;
    bool marksOnly = false;
    QString probePath; // set in the memory probe's child process
};

constexpr double readGoal = 2.0;
constexpr double writeGoal = 3.0;
constexpr double memoryGoal = 1.5;
// The game's marks: the rows on screen before the first paint, as a share
// of the read; the count, made in slices after it; the bytes an entry.
constexpr double marksFirstScreenGoal = 0.05;
constexpr double marksCountGoal = 1.0;
constexpr double marksMemoryGoal = 1.0;

// Results are added up here so that the compiler cannot drop the work.
volatile std::uint64_t sink = 0;

void consume(std::uint64_t value)
{
    sink = sink + value;
}

[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "bench_document: " << message << '\n';
    std::exit(2);
}

QTextStream &progress()
{
    static QTextStream stream(stderr);
    return stream;
}

// ---- options ------------------------------------------------------------

QList<qsizetype> parseSizes(const QString &text)
{
    QList<qsizetype> sizes;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong size = part.trimmed().toLongLong(&ok);
        if (!ok || size < 100 || size > 20'000'000)
            fail(QStringLiteral("bad size \"%1\" (100 to 20000000 entries)").arg(part));
        sizes.append(static_cast<qsizetype>(size));
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

int parseCount(const QCommandLineParser &parser, const QString &name, int lowest)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < lowest)
        fail(QStringLiteral("--%1 wants a number of at least %2").arg(name).arg(lowest));
    return value;
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speed and memory of the document core."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("sizes"), QStringLiteral("Entry counts of the files."),
         QStringLiteral("list"), QStringLiteral("10000,100000,1000000")},
        {QStringLiteral("runs"), QStringLiteral("Runs of every figure."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("ops"), QStringLiteral("Operations of each kind a run."),
         QStringLiteral("n"), QStringLiteral("10000")},
        {QStringLiteral("dir"), QStringLiteral("Folder of the files."), QStringLiteral("path"),
         QDir::temp().filePath(QStringLiteral("glossmere-bench"))},
        {QStringLiteral("seed"), QStringLiteral("Seed of the files' content."), QStringLiteral("n"),
         QStringLiteral("1")},
    });
    QCommandLineOption warm(
        QStringLiteral("warm-allocator"),
        QStringLiteral("Keep freed memory for reuse, so that the timed runs do not "
                       "pay for first touches of fresh pages."));
    parser.addOption(warm);
    QCommandLineOption marksOnly(QStringLiteral("marks-only"),
                                 QStringLiteral("Measure the game's marks alone."));
    parser.addOption(marksOnly);
    QCommandLineOption probe(QLatin1String(MemoryProbe::childOption),
                             QStringLiteral("Measure loading the file (internal)."),
                             QStringLiteral("path"));
    probe.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(probe);
    parser.process(app);

    Options options;
    options.probePath = parser.value(probe);
    options.warmAllocator = parser.isSet(warm);
    options.marksOnly = parser.isSet(marksOnly);
    options.sizes = parseSizes(parser.value(QStringLiteral("sizes")));
    options.runs = parseCount(parser, QStringLiteral("runs"), 1);
    options.operations = parseCount(parser, QStringLiteral("ops"), 1);
    options.folder = parser.value(QStringLiteral("dir"));
    options.seed = parser.value(QStringLiteral("seed")).toULongLong();
    return options;
}

// ---- repeating ----------------------------------------------------------

// Runs each measurement once untimed, then runs times in turn, so that
// figures compared with each other see the same state of the machine.
// Every function returns the seconds it measured.
QList<Stats> repeatInTurn(int runs, const QList<std::function<double()>> &measurements)
{
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(measurements.size()));
    for (const auto &measure : measurements)
        measure();
    for (int run = 0; run < runs; ++run) {
        for (qsizetype i = 0; i < measurements.size(); ++i)
            seconds[static_cast<std::size_t>(i)].push_back(measurements[i]());
    }
    QList<Stats> stats;
    for (auto &values : seconds)
        stats.append(Stats::of(std::move(values)));
    return stats;
}

Figure timeFigure(const QString &id, const QString &label, const Stats &seconds)
{
    return {id, label, QStringLiteral("ms"), seconds.scaled(1e3)};
}

Figure compared(Figure figure, const Figure &base, double goal)
{
    figure.multiple = figure.stats.median / base.stats.median;
    figure.goal = goal;
    return figure;
}

Figure reference(Figure figure)
{
    figure.reference = true;
    return figure;
}

Figure breakdown(Figure figure)
{
    figure.informational = true;
    return figure;
}

// ---- reading ------------------------------------------------------------

struct SplitTotals
{
    std::uint64_t lines = 0;
    std::uint64_t keyBytes = 0;
    std::uint64_t textBytes = 0;
    std::uint64_t check = 0;
};

SplitTotals splitLines(QByteArrayView content)
{
    SplitTotals totals;
    const char *at = content.data();
    const char *const end = at + content.size();
    while (at < end) {
        const char *lf =
            static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char *lineEnd = lf ? lf : end;
        const char *textEnd = lineEnd > at && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        const char *blank =
            static_cast<const char *>(std::memchr(at, ' ', static_cast<std::size_t>(textEnd - at)));
        if (blank) {
            totals.keyBytes += static_cast<std::uint64_t>(blank - at);
            totals.textBytes += static_cast<std::uint64_t>(textEnd - blank - 1);
            totals.check += static_cast<unsigned char>(*at) ^ static_cast<unsigned char>(blank[1]);
        }
        ++totals.lines;
        at = lineEnd + 1;
    }
    return totals;
}

double timeBaseline(const QString &path)
{
    Stopwatch watch;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    // The memory FileContent::read fills: without the same advice, the
    // baseline would pay a fault every 4 KiB where the reader pays one every
    // 2 MiB, and pass for slower than it is.
    QByteArray content(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
    MemoryAdvice::preferHugePages(content.data(), static_cast<std::size_t>(content.size()));
    if (file.read(content.data(), content.size()) != content.size())
        fail(QStringLiteral("short read of ") + path);
    const SplitTotals totals = splitLines(content);
    const double seconds = watch.seconds();
    consume(totals.lines + totals.keyBytes + totals.textBytes + totals.check);
    return seconds;
}

double timeRead(const QString &path)
{
    auto table = std::make_unique<EntryTable>();
    Stopwatch watch;
    FxtReader::read(path, *table);
    const double seconds = watch.seconds();
    consume(static_cast<std::uint64_t>(table->entryCount()));
    return seconds;
}

double timeFileContent(const QString &path)
{
    Stopwatch watch;
    const QByteArray content = FileContent::read(path);
    const double seconds = watch.seconds();
    consume(static_cast<std::uint64_t>(content.size()));
    return seconds;
}

double timeLoad(const QByteArray &content)
{
    auto table = std::make_unique<EntryTable>();
    Stopwatch watch;
    FxtReader::load(content, *table, QStringLiteral("memory"));
    const double seconds = watch.seconds();
    consume(static_cast<std::uint64_t>(table->entryCount()));
    return seconds;
}

QList<Figure> readFigures(const QString &path, const QByteArray &content, int runs)
{
    progress() << "  reading...\n" << Qt::flush;
    const QList<Stats> s = repeatInTurn(runs, {
                                                  [&] { return timeBaseline(path); },
                                                  [&] { return timeRead(path); },
                                                  [&] { return timeFileContent(path); },
                                                  [&] { return timeLoad(content); },
                                              });
    const Figure baseline = reference(timeFigure(
        QStringLiteral("baseline"), QStringLiteral("baseline: read whole + memchr split"), s[0]));
    return {
        baseline,
        compared(timeFigure(QStringLiteral("read"), QStringLiteral("read: FxtReader::read"), s[1]),
                 baseline, readGoal),
        breakdown(compared(timeFigure(QStringLiteral("read.file"),
                                      QStringLiteral("of which FileContent::read"), s[2]),
                           baseline, 0)),
        breakdown(compared(timeFigure(QStringLiteral("read.load"),
                                      QStringLiteral("of which FxtReader::load (in memory)"), s[3]),
                           baseline, 0)),
    };
}

// ---- writing ------------------------------------------------------------

double timePlainWrite(const QByteArray &bytes, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    Stopwatch watch;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail(QStringLiteral("cannot create %1: %2")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // One write() takes it all on Linux; the loop is for other systems.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n <= 0)
            fail(QStringLiteral("cannot write ") + path);
        done += n;
    }
    if (::fsync(fd) != 0)
        fail(QStringLiteral("cannot sync ") + path);
    ::close(fd);
    return watch.seconds();
}

double timeSafeWrite(const EntryTable &table, const QString &path)
{
    Stopwatch watch;
    FxtWriter::write(table, path);
    return watch.seconds();
}

double timeSerialize(const EntryTable &table)
{
    Stopwatch watch;
    const QByteArray bytes = FxtFormat::serialize(table);
    const double seconds = watch.seconds();
    consume(static_cast<std::uint64_t>(bytes.size()));
    return seconds;
}

void checkRoundTrip(const QByteArray &original, const QByteArray &serialized,
                    const QString &savedPath)
{
    if (FileContent::read(savedPath) != serialized)
        fail(QStringLiteral("the saved file differs from FxtFormat::serialize"));
    progress() << "  saved file " << (serialized == original ? "identical to" : "DIFFERS from")
               << " the generated one\n";
}

QList<Figure> writeFigures(const QByteArray &content, const QString &folder, qsizetype entries,
                           int runs)
{
    progress() << "  writing...\n" << Qt::flush;
    EntryTable table;
    FxtReader::load(content, table, QStringLiteral("memory"));
    const QByteArray bytes = FxtFormat::serialize(table);
    const QString plainPath =
        QDir(folder).filePath(QStringLiteral("written-plain-%1.fxt").arg(entries));
    const QString safePath =
        QDir(folder).filePath(QStringLiteral("written-safe-%1.fxt").arg(entries));
    const QList<Stats> s = repeatInTurn(runs, {
                                                  [&] { return timePlainWrite(bytes, plainPath); },
                                                  [&] { return timeSafeWrite(table, safePath); },
                                                  [&] { return timeSerialize(table); },
                                              });
    checkRoundTrip(content, bytes, safePath);
    QFile::remove(plainPath);
    QFile::remove(safePath);

    const Figure plain =
        reference(timeFigure(QStringLiteral("write.plain"),
                             QStringLiteral("write: one write() + fsync(), plain file"), s[0]));
    return {
        plain,
        compared(timeFigure(QStringLiteral("write"),
                            QStringLiteral("write: FxtWriter::write (safe save)"), s[1]),
                 plain, writeGoal),
        breakdown(compared(timeFigure(QStringLiteral("write.serialize"),
                                      QStringLiteral("of which FxtFormat::serialize"), s[2]),
                           plain, 0)),
    };
}

// ---- editing ------------------------------------------------------------

struct OperationSeconds
{
    double append = 0; // seconds per operation, or of the slowest one
    double rename = 0;
    double deleteRandom = 0;
    double deleteNearCurrent = 0;
};

// Times a loop of operations: the whole loop, giving the mean time of one,
// or each operation (a clock read after each), giving the slowest.
class OperationTimer
{
public:
    explicit OperationTimer(bool eachOperation) : m_eachOperation(eachOperation) {}

    void tick()
    {
        if (!m_eachOperation)
            return;
        const double now = m_watch.seconds();
        m_slowest = std::max(m_slowest, now - m_last);
        m_last = now;
    }
    double result(qsizetype count) const
    {
        return m_eachOperation ? m_slowest : m_watch.seconds() / static_cast<double>(count);
    }

private:
    bool m_eachOperation;
    Stopwatch m_watch;
    double m_last = 0;
    double m_slowest = 0;
};

// Keys no generated file holds (its keys have no "XQ" prefix).
QList<QByteArray> freshKeys(const char *prefix, int count)
{
    QList<QByteArray> keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys.append(QByteArray(prefix) + QByteArray::number(i));
    return keys;
}

int randomRow(const EntryTable &table, std::uint64_t draw)
{
    return static_cast<int>(draw % static_cast<std::uint64_t>(table.entryCount()));
}

double timeAppends(EntryTable &table, const QList<QByteArray> &keys, bool eachOperation)
{
    const QByteArray text = "Go to the safe house and wait.";
    OperationTimer timer(eachOperation);
    for (const QByteArray &key : keys) {
        table.append(key, text);
        timer.tick();
    }
    return timer.result(keys.size());
}

double timeRenames(EntryTable &table, const QList<QByteArray> &keys, BenchRandom &random,
                   bool eachOperation)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows.push_back(randomRow(table, random.next()));
    OperationTimer timer(eachOperation);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        table.setKey(rows[static_cast<std::size_t>(i)], keys[i]);
        timer.tick();
    }
    return timer.result(keys.size());
}

double timeRandomDeletes(EntryTable &table, int count, BenchRandom &random, bool eachOperation)
{
    std::vector<std::uint64_t> draws(static_cast<std::size_t>(count));
    for (std::uint64_t &draw : draws)
        draw = random.next();
    OperationTimer timer(eachOperation);
    for (std::uint64_t draw : draws) {
        table.deleteRow(randomRow(table, draw));
        timer.tick();
    }
    return timer.result(count);
}

// A user deleting: the current row wanders a few rows up or down between
// deletes, and the row deleted is the current one.
double timeNearDeletes(EntryTable &table, int count, BenchRandom &random, bool eachOperation)
{
    std::vector<int> steps(static_cast<std::size_t>(count));
    for (int &step : steps)
        step = random.between(-3, 3);
    table.setCurrentRow(randomRow(table, random.next()));
    OperationTimer timer(eachOperation);
    for (int step : steps) {
        table.setCurrentRow(table.currentRow() + step);
        table.deleteRow(table.currentRow());
        timer.tick();
    }
    return timer.result(count);
}

struct OperationRun
{
    const QByteArray &content;
    const QList<QByteArray> &appendKeys;
    const QList<QByteArray> &renameKeys;
    std::uint64_t seed;
    bool eachOperation;
};

OperationSeconds timeOperations(const OperationRun &run)
{
    EntryTable table;
    FxtReader::load(run.content, table, QStringLiteral("memory"));
    const qsizetype entries = table.entryCount();
    const int count = static_cast<int>(run.appendKeys.size());
    BenchRandom random(run.seed);
    OperationSeconds seconds;
    seconds.append = timeAppends(table, run.appendKeys, run.eachOperation);
    seconds.rename = timeRenames(table, run.renameKeys, random, run.eachOperation);
    seconds.deleteRandom = timeRandomDeletes(table, count, random, run.eachOperation);
    seconds.deleteNearCurrent = timeNearDeletes(table, count, random, run.eachOperation);
    if (table.entryCount() != entries - count)
        fail(QStringLiteral("the table lost count of its entries"));
    return seconds;
}

Figure operationFigure(const QString &id, const QString &label, const std::vector<double> &seconds,
                       double slowest)
{
    return {
        id,    label,        QStringLiteral("µs/op"), Stats::of(seconds).scaled(1e6), 0, 0, false,
        false, slowest * 1e6};
}

QList<Figure> operationFigures(const QByteArray &content, qsizetype entries, const Options &options)
{
    // Small tables get fewer operations, so that the deletes leave entries.
    const int count = static_cast<int>(std::min<qsizetype>(options.operations, entries / 4));
    progress() << "  editing (" << count << " operations of each kind)...\n" << Qt::flush;
    const QList<QByteArray> appendKeys = freshKeys("XQA_", count);
    const QList<QByteArray> renameKeys = freshKeys("XQR_", count);
    std::vector<double> append, rename, deleteRandom, deleteNear;
    // Run 0 warms up; the last one clocks each operation for the slowest.
    OperationSeconds slowest;
    for (int run = 0; run <= options.runs + 1; ++run) {
        const bool each = run == options.runs + 1;
        const OperationSeconds s =
            timeOperations({content, appendKeys, renameKeys, options.seed + run, each});
        if (each)
            slowest = s;
        if (run == 0 || each)
            continue;
        append.push_back(s.append);
        rename.push_back(s.rename);
        deleteRandom.push_back(s.deleteRandom);
        deleteNear.push_back(s.deleteNearCurrent);
    }
    const QString n = QString::number(count);
    return {
        operationFigure(QStringLiteral("append"), QStringLiteral("append, %1 new keys").arg(n),
                        append, slowest.append),
        operationFigure(QStringLiteral("rename"), QStringLiteral("setKey, %1 random rows").arg(n),
                        rename, slowest.rename),
        operationFigure(QStringLiteral("delete.random"),
                        QStringLiteral("deleteRow, %1 random rows").arg(n), deleteRandom,
                        slowest.deleteRandom),
        operationFigure(QStringLiteral("delete.near"),
                        QStringLiteral("deleteRow, %1 near the current row").arg(n), deleteNear,
                        slowest.deleteNearCurrent),
    };
}

// ---- memory -------------------------------------------------------------

Figure memoryFigure(const QString &id, const QString &label, qint64 bytes, qint64 fileBytes,
                    double goal)
{
    Figure figure{id, label, QStringLiteral("MB"), Stats::single(static_cast<double>(bytes) / 1e6)};
    figure.multiple = static_cast<double>(bytes) / static_cast<double>(fileBytes);
    figure.goal = goal;
    return figure;
}

QList<Figure> memoryFigures(const QString &path, qint64 fileBytes, qsizetype entries)
{
    progress() << "  memory (child process)...\n" << Qt::flush;
    const MemoryFigures m =
        MemoryProbe::measureInChild(QCoreApplication::applicationFilePath(), path);
    if (!m.valid)
        fail(QStringLiteral("memory probe: ") + m.error);
    if (m.entries != entries)
        fail(QStringLiteral("the probe loaded %1 entries, not %2").arg(m.entries).arg(entries));
    return {
        memoryFigure(QStringLiteral("memory.table"),
                     QStringLiteral("memory: EntryTable::memoryUsage()"), m.tableBytes, fileBytes,
                     memoryGoal),
        memoryFigure(QStringLiteral("memory.rss"),
                     QStringLiteral("memory: RSS growth, fresh process"), m.growth(), fileBytes,
                     memoryGoal),
        breakdown(memoryFigure(QStringLiteral("memory.peak"),
                               QStringLiteral("peak RSS growth while reading"), m.peakGrowth(),
                               fileBytes, 0)),
    };
}

// ---- the game's marks ---------------------------------------------------

// Rows a window shows at once.
constexpr qsizetype screenRows = 60;

std::unique_ptr<EntryTable> loadedTable(const QByteArray &content)
{
    auto table = std::make_unique<EntryTable>();
    FxtReader::load(content, *table, QStringLiteral("memory"));
    return table;
}

// The marks of the first screen of a table just read, which the first
// paint waits for.
double timeFirstScreen(const EntryTable &table)
{
    GameMarks marks(table);
    Stopwatch watch;
    for (qsizetype entry = 0; entry < std::min(screenRows, table.entryCount()); ++entry)
        consume(static_cast<std::uint64_t>(marks.markOf(entry)));
    return watch.seconds();
}

// Every mark counted, in slices of 10 ms as the window's timer counts them.
double timeCount(const EntryTable &table)
{
    GameMarks marks(table);
    Stopwatch watch;
    while (!marks.countSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(10))) {
    }
    const double seconds = watch.seconds();
    consume(static_cast<std::uint64_t>(*marks.markedCount()));
    return seconds;
}

// setText at random rows, each a keystroke committed, the marks following
// or not.
double timeTextEdits(EntryTable &table, bool withMarks, int count, std::uint64_t seed)
{
    std::unique_ptr<GameMarks> marks;
    if (withMarks) {
        marks = std::make_unique<GameMarks>(table);
        while (!marks->countSome(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
        }
    }
    BenchRandom random(seed);
    Stopwatch watch;
    for (int i = 0; i < count; ++i)
        table.setText(randomRow(table, random.next()),
                      QByteArray("Typed ") + QByteArray::number(i));
    const double seconds = watch.seconds() / count;
    if (marks)
        consume(static_cast<std::uint64_t>(*marks->markedCount()));
    return seconds;
}

// A table whose only mark is on its last entry: "#" starts its text.
QByteArray lastMarkedContent(qsizetype entries)
{
    QByteArray content;
    content.reserve(entries * 24);
    for (qsizetype i = 0; i < entries; ++i)
        content +=
            'K' + QByteArray::number(i, 36) + (i + 1 < entries ? " Plain text\r\n" : " #lost\r\n");
    return content;
}

QList<Figure> marksFigures(const QString &path, const QByteArray &content, const QString &folder,
                           qsizetype entries, int runs)
{
    progress() << "  the game's marks...\n" << Qt::flush;
    const std::unique_ptr<EntryTable> table = loadedTable(content);
    const std::unique_ptr<EntryTable> lastMarked = loadedTable(lastMarkedContent(entries));
    GameMarks counted(*lastMarked);
    while (!counted.countSome(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries), 0);
    const QList<Stats> s = repeatInTurn(
        runs,
        {
            [&] { return timeRead(path); },
            [&] { return timeFirstScreen(*table); },
            [&] { return timeCount(*table); },
            [&] {
                Stopwatch watch;
                const std::optional<qsizetype> next = counted.nextMarked(-1);
                const double seconds = watch.seconds();
                if (next != entries - 1)
                    fail(QStringLiteral("the next mark is not the last entry"));
                return seconds;
            },
            [&] {
                // The floor of a search: a look at each entry's byte.
                Stopwatch watch;
                consume(static_cast<std::uint64_t>(
                    std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 1; }) -
                    bytes.begin()));
                return watch.seconds();
            },
        });
    const int edits = 2000;
    std::vector<double> plainEdits, markedEdits;
    for (int run = 0; run <= runs; ++run) {
        const std::unique_ptr<EntryTable> edited = loadedTable(content);
        const double plain = timeTextEdits(*edited, false, edits, 7 + run);
        const double marked = timeTextEdits(*edited, true, edits, 7 + run);
        if (run == 0)
            continue; // warming up
        plainEdits.push_back(plain);
        markedEdits.push_back(marked);
    }
    GameMarks full(*table);
    while (!full.countSome(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }

    // The folder: three files the game reads before the opened one.
    const QString textFolder = QDir(folder).filePath(QStringLiteral("marks-folder"));
    QDir().mkpath(textFolder);
    QStringList names;
    qint64 folderBytes = 0;
    for (const auto &[name, count] :
         {std::pair("a.fxt", 300), std::pair("b.fxt", 1500), std::pair("c.fxt", 4000)}) {
        const QByteArray file = FxtGenerator(count).generate(count);
        folderBytes += file.size();
        const QString filePath = QDir(textFolder).filePath(QLatin1String(name));
        QFile out(filePath);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            fail(QStringLiteral("cannot write ") + filePath);
        names.append(filePath);
    }
    const QString opened = QDir(textFolder).filePath(QStringLiteral("main.fxt"));
    const QList<Stats> f = repeatInTurn(
        runs, {
                  [&] {
                      Stopwatch watch;
                      for (const QString &name : names)
                          consume(static_cast<std::uint64_t>(FileContent::read(name).size()));
                      return watch.seconds();
                  },
                  [&] {
                      Stopwatch watch;
                      const GameFolder read(opened);
                      const double seconds = watch.seconds();
                      consume(static_cast<std::uint64_t>(read.fileNumber()));
                      return seconds;
                  },
              });
    for (const QString &name : names)
        QFile::remove(name);
    QDir().rmdir(textFolder);

    const Figure read = reference(timeFigure(
        QStringLiteral("marks.read"), QStringLiteral("marks: the table's read (peer)"), s[0]));
    const Figure floor = reference(timeFigure(
        QStringLiteral("marks.floor"), QStringLiteral("marks: a byte an entry looked at"), s[4]));
    Figure plainEdit{QStringLiteral("marks.edit.plain"),
                     QStringLiteral("marks: setText without marks"), QStringLiteral("µs/op"),
                     Stats::of(plainEdits).scaled(1e6)};
    Figure markedEdit{QStringLiteral("marks.edit"), QStringLiteral("marks: setText, marks updated"),
                      QStringLiteral("µs/op"), Stats::of(markedEdits).scaled(1e6)};
    markedEdit.multiple = markedEdit.stats.median / plainEdit.stats.median;
    const Figure folderPlain = reference(
        timeFigure(QStringLiteral("marks.folder.files"),
                   QStringLiteral("folder: 3 files read (%1 KB)").arg(folderBytes / 1024), f[0]));
    Figure memory{QStringLiteral("marks.memory"),
                  QStringLiteral("marks: memoryUsage(), bytes/entry"), QStringLiteral("MB"),
                  Stats::single(double(full.memoryUsage()) / 1e6)};
    memory.multiple = double(full.memoryUsage()) / double(entries);
    memory.goal = marksMemoryGoal;
    return {
        read,
        compared(timeFigure(QStringLiteral("marks.screen"),
                            QStringLiteral("marks: first screen, as a share of the read"), s[1]),
                 read, marksFirstScreenGoal),
        compared(timeFigure(QStringLiteral("marks.count"),
                            QStringLiteral("marks: count all (%1 marked)").arg(*full.markedCount()),
                            s[2]),
                 read, marksCountGoal),
        floor,
        compared(timeFigure(QStringLiteral("marks.next"),
                            QStringLiteral("marks: next from the top, the last marked"), s[3]),
                 floor, 0),
        reference(plainEdit),
        markedEdit,
        memory,
        folderPlain,
        compared(timeFigure(QStringLiteral("marks.folder"),
                            QStringLiteral("folder: GameFolder of the files before"), f[1]),
                 folderPlain, 0),
    };
}

// ---- the run ------------------------------------------------------------

SizeResult benchSize(const Options &options, qsizetype entries)
{
    progress() << entries << " entries:\n" << Qt::flush;
    bool reused = false;
    const QString path = FxtGenerator::ensureFile(options.folder, entries, options.seed, &reused);
    const QByteArray content = FileContent::read(path);
    progress() << "  " << (reused ? "reusing " : "made ") << path << " (" << content.size()
               << " bytes)\n";

    SizeResult result;
    result.entries = entries;
    result.fileBytes = content.size();
    if (!options.marksOnly) {
        result.figures += readFigures(path, content, options.runs);
        result.figures += writeFigures(content, options.folder, entries, options.runs);
        result.figures += operationFigures(content, entries, options);
        result.figures += memoryFigures(path, content.size(), entries);
    }
    result.figures += marksFigures(path, content, options.folder, entries, options.runs);
    return result;
}

// Milliseconds to touch 40 MB of fresh memory the first time: what every
// large new buffer costs besides the work done in it.
double firstTouchMilliseconds()
{
    constexpr std::size_t bytes = 40 << 20;
    void *memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return -1;
    Stopwatch watch;
    auto *pages = static_cast<volatile char *>(memory);
    for (std::size_t at = 0; at < bytes; at += 4096)
        pages[at] = 1;
    const double seconds = watch.seconds();
    ::munmap(memory, bytes);
    return seconds * 1e3;
}

// Makes the allocator keep what is freed in its heap instead of handing it
// back to the system, so that the next run's buffers reuse touched pages.
bool keepFreedMemory()
{
#if defined(__GLIBC__)
    return mallopt(M_MMAP_MAX, 0) == 1 && mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1;
#else
    return false;
#endif
}

QString cpuName()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return QStringLiteral("unknown");
}

void printHeader(QTextStream &out, const Options &options)
{
    out << "Glossmere document benchmark\n"
        << "  build " << GLOSSMERE_BENCH_BUILD_TYPE << ", Qt " << qVersion() << ", CPU "
        << cpuName() << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores\n"
        << "  " << options.runs << " runs a figure (after one untimed), files in " << options.folder
        << ", seed " << options.seed << '\n';
    const double touch = firstTouchMilliseconds();
    out << "  first touch of 40 MB of fresh memory: " << QString::number(touch, 'f', 1) << " ms ("
        << QString::number(touch * 1e3 / 10240, 'f', 2) << " µs a page)\n";
    if (options.warmAllocator)
        out << "  warm allocator: freed memory is kept and reused between runs\n";
    else if (touch > 40)
        out << "  NOTE: fresh pages are slow here; --warm-allocator shows the figures without "
               "that\n";
#if defined(__GNUC__) && !defined(__OPTIMIZE__)
    out << "  WARNING: this is no optimised build; the figures mean little\n";
#endif
    if (options.runs < 5)
        out << "  WARNING: fewer than 5 runs; the medians are rough\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_document"));
    const Options options = parseOptions(app);
    if (!options.probePath.isEmpty())
        return MemoryProbe::runChild(options.probePath);

    if (options.warmAllocator && !keepFreedMemory())
        fail(QStringLiteral("--warm-allocator needs the GNU C library"));
    QTextStream out(stdout);
    printHeader(out, options);
    QList<SizeResult> results;
    try {
        for (qsizetype entries : options.sizes)
            results.append(benchSize(options, entries));
    } catch (const DocumentError &error) {
        fail(error.message());
    }
    BenchReport(out).print(results);
    return 0;
}
