// bench_cli: the fxt tool on a large file, against the document core.
//
// Build it optimised, in a build folder of its own, and run it by hand:
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench -j2 --target bench_cli fxt
//   build-bench/bench/bench_cli --entries 1000000 --runs 5
//
// Options: --entries, --runs (at least 5 for sound medians), --dir (the
// files' folder, by default glossmere-bench in the temporary folder, shared
// with bench_document), --seed, --fxt (the program to time; by default the
// one built beside this benchmark).
//
// It makes (or reuses) the seeded benchmark file, and a copy of it with LF
// line ends, which fxt fmt must rewrite. Then, runs times in turn, it
// measures:
//   - the core in this process: FxtReader::read into a fresh EntryTable,
//     and FxtWriter::write (safe save) of it;
//   - the core in a process of its own (this program started again to do
//     only that): FxtReader::read of the file, and FxtReader::read then
//     FxtWriter::write of a fresh LF copy onto itself;
//   - fxt check --no-long-keys FILE: the editor's reading and the game's
//     of every line, compared, and the game's keys;
//   - fxt check FILE: the same, and a warning for every key longer than
//     the 7 characters of a script's label, which almost every key of the
//     benchmark file is: about a million warnings are written;
//   - fxt check --no-long-keys on a copy with a ";" comment before the
//     entries, which the game reads as a key: from there on the game's keys
//     are no longer the editor's, and check indexes them too;
//   - fxt fmt FILE on the file, which is formatted: fmt reads and compares;
//   - fxt fmt FILE on a fresh LF copy, which fmt reads and rewrites;
//   - fxt import of the file's CSV export (made once by fxt export), against
//     a Python program that reads the same CSV with the csv module and
//     writes the same FXT file, synced to the disk as a save is;
//   - fxt export FILE, against awk printing the key and text of every line
//     of the file, comma-separated.
// Every process is timed from its start to its exit. A new process pays
// for loading Qt and for the first touch of every page it fills, which a
// process that has read the file before mostly does not (its allocator
// keeps freed memory); so the goals compare fxt with the core in a process
// of its own, doing the same reading and writing: check and fmt within
// 1.5x of the read, fmt with its rewrite within 1.5x of the read and write.
// The goal of check is on its run without the long keys' warnings: with
// them, what is timed is mostly the writing of a million messages, shown
// beside it (it exits with 1: problems found). How fxt compares with the
// core in this process is shown too. Import is to take at most half the
// time of its Python peer, export at most twice that of awk; both peers are
// programs of their own too, so that all pay for starting. The code page
// of import and export is 1252, the one the Python peer writes. The written
// files are removed at the end.

#include "benchreport.h"
#include "fxtgenerator.h"

#include "entrytable.h"
#include "filecontent.h"
#include "fxtreader.h"
#include "fxtwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace glossmere;

namespace {

constexpr double goal = 1.5;
constexpr double importGoal = 0.5;
constexpr double exportGoal = 2.0;

// The peer of fxt import: the same CSV read by Python's csv module, the same
// FXT file written and synced.
constexpr const char *pythonImport = R"(import csv, os, sys
with open(sys.argv[1], newline='', encoding='utf-8') as source, \
        open(sys.argv[2], 'w', newline='', encoding='cp1252') as out:
    rows = csv.reader(source)
    next(rows)
    out.write('# Created with Glossmere 0.1 by Tavrenik\r\n'
              '#  Quorvath rocks for creating Sanny Builder and CLEO\r\n\r\n')
    for key, text in rows:
        out.write(key + ' ' + text + '\r\n')
    out.flush()
    os.fsync(out.fileno())
)";

// The peer of fxt export: the key and the text of every entry line.
constexpr const char *awkExport =
    R"(NR > 3 { blank = index($0, " "); print substr($0, 1, blank - 1) "," substr($0, blank + 1) })";

struct Options
{
    qsizetype entries = 1'000'000;
    int runs = 5;
    QString folder;
    std::uint64_t seed = 1;
    QString fxt;
    QString coreJob; // set in a child process: what the core is to do
};

const QString coreJobOption = QStringLiteral("core-job");

struct Files
{
    QString canonical;  // the benchmark file, as a save writes it
    QString lfOriginal; // the same with LF line ends, kept to copy from
    QString lfCopy;     // what a run rewrites
    QString semicolon;  // the benchmark file with a ";" comment before the entries
    QString written;    // what FxtWriter::write writes in this process
    QString csv;        // the benchmark file as fxt export writes it
    QString imported;   // what fxt import writes
    QString pythonOut;  // what the Python peer of import writes
};

// The peers' programs, or empty where they are not installed.
struct Peers
{
    QString python;
    QString awk;
};

const QStringList codePage1252 = {QStringLiteral("--code-page"), QStringLiteral("1252")};

[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "bench_cli: " << message << '\n';
    std::exit(2);
}

QTextStream &progress()
{
    static QTextStream stream(stderr);
    return stream;
}

qlonglong number(const QCommandLineParser &parser, const QString &name, qlonglong lowest)
{
    bool ok = false;
    const qlonglong value = parser.value(name).toLongLong(&ok);
    if (!ok || value < lowest)
        fail(QStringLiteral("--%1 wants a number of at least %2").arg(name).arg(lowest));
    return value;
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The fxt tool against the document core."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("entries"), QStringLiteral("Entries of the file."), QStringLiteral("n"),
         QStringLiteral("1000000")},
        {QStringLiteral("runs"), QStringLiteral("Runs of every figure."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("dir"), QStringLiteral("Folder of the files."), QStringLiteral("path"),
         QDir::temp().filePath(QStringLiteral("glossmere-bench"))},
        {QStringLiteral("seed"), QStringLiteral("Seed of the file's content."), QStringLiteral("n"),
         QStringLiteral("1")},
        {QStringLiteral("fxt"), QStringLiteral("The fxt program to time."), QStringLiteral("path"),
         QStringLiteral(GLOSSMERE_BENCH_FXT)},
    });
    QCommandLineOption coreJob(coreJobOption, QStringLiteral("Do only this (internal)."),
                               QStringLiteral("read:PATH|rewrite:PATH"));
    coreJob.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(coreJob);
    parser.process(app);
    Options options;
    options.coreJob = parser.value(coreJob);
    options.entries = static_cast<qsizetype>(number(parser, QStringLiteral("entries"), 100));
    options.runs = static_cast<int>(number(parser, QStringLiteral("runs"), 1));
    options.folder = parser.value(QStringLiteral("dir"));
    options.seed = static_cast<std::uint64_t>(number(parser, QStringLiteral("seed"), 0));
    options.fxt = parser.value(QStringLiteral("fxt"));
    return options;
}

// ---- the files ----------------------------------------------------------

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

Files makeFiles(const Options &options)
{
    bool reused = false;
    Files files;
    files.canonical =
        FxtGenerator::ensureFile(options.folder, options.entries, options.seed, &reused);
    progress() << (reused ? "reusing " : "made ") << files.canonical << '\n';
    const QDir folder(options.folder);
    files.lfOriginal = folder.filePath(QStringLiteral("cli-lf-%1.fxt").arg(options.entries));
    files.lfCopy = folder.filePath(QStringLiteral("cli-lf-copy-%1.fxt").arg(options.entries));
    files.written = folder.filePath(QStringLiteral("cli-written-%1.fxt").arg(options.entries));
    files.semicolon = folder.filePath(QStringLiteral("cli-semicolon-%1.fxt").arg(options.entries));
    files.csv = folder.filePath(QStringLiteral("cli-export-%1.csv").arg(options.entries));
    files.imported = folder.filePath(QStringLiteral("cli-imported-%1.fxt").arg(options.entries));
    files.pythonOut = folder.filePath(QStringLiteral("cli-python-%1.fxt").arg(options.entries));
    const QByteArray canonical = FileContent::read(files.canonical);
    writeFile(files.lfOriginal, QByteArray(canonical).replace("\r\n", "\n"));
    QByteArray semicolon = canonical;
    writeFile(files.semicolon, semicolon.insert(semicolon.indexOf("\r\n\r\n") + 4, "; note\r\n"));
    return files;
}

void removeWritten(const Files &files)
{
    for (const QString &path : {files.lfOriginal, files.lfCopy, files.written, files.semicolon,
                                files.csv, files.imported, files.pythonOut})
        QFile::remove(path);
}

// ---- timing -------------------------------------------------------------

double timeRead(const QString &path)
{
    auto table = std::make_unique<EntryTable>();
    Stopwatch watch;
    FxtReader::read(path, *table);
    return watch.seconds();
}

double timeWrite(const QString &from, const QString &to)
{
    EntryTable table;
    FxtReader::read(from, table);
    Stopwatch watch;
    FxtWriter::write(table, to);
    return watch.seconds();
}

// Runs program with arguments, its standard output going to output; its
// exit status must be expected.
double timeProcess(const QString &program, const QStringList &arguments, int expected,
                   const QString &output = QProcess::nullDevice())
{
    QProcess process;
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(QProcess::nullDevice());
    Stopwatch watch;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("%1 did not run: %2").arg(program, process.errorString()));
    const double seconds = watch.seconds();
    if (process.exitCode() != expected) {
        fail(QStringLiteral("%1 %2 exited with %3, not %4")
                 .arg(program, arguments.join(u' '))
                 .arg(process.exitCode())
                 .arg(expected));
    }
    return seconds;
}

double timeFxt(const Options &options, const QStringList &arguments, int expected = 0)
{
    return timeProcess(options.fxt, arguments, expected);
}

// The file's CSV export, which the import is timed on.
void exportCsv(const Options &options, const Files &files)
{
    timeProcess(options.fxt, codePage1252 + QStringList{QStringLiteral("export"), files.canonical},
                0, files.csv);
}

Peers findPeers()
{
    Peers peers;
    peers.python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    peers.awk = QStandardPaths::findExecutable(QStringLiteral("awk"));
    if (peers.python.isEmpty())
        progress() << "no python3: fxt import is timed without its peer\n";
    if (peers.awk.isEmpty())
        progress() << "no awk: fxt export is timed without its peer\n";
    return peers;
}

// Both must be the benchmark file: what fxt import wrote, and what its peer
// did, or the two did not do the same work.
void checkImports(const Files &files, const Peers &peers)
{
    const QByteArray canonical = FileContent::read(files.canonical);
    if (FileContent::read(files.imported) != canonical)
        fail(QStringLiteral("fxt import did not give back the benchmark file"));
    if (!peers.python.isEmpty() && FileContent::read(files.pythonOut) != canonical)
        fail(QStringLiteral("the Python peer of import wrote another file"));
}

double timeCore(const QString &job, const QString &path)
{
    return timeProcess(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--") + coreJobOption, job + u':' + path}, 0);
}

// Times rewrite() of a fresh LF copy, which must then be the canonical file.
double timeLfRewrite(const Files &files, const std::function<double()> &rewrite)
{
    QFile::remove(files.lfCopy);
    if (!QFile::copy(files.lfOriginal, files.lfCopy))
        fail(QStringLiteral("cannot copy ") + files.lfOriginal);
    const double seconds = rewrite();
    if (FileContent::read(files.lfCopy) != FileContent::read(files.canonical))
        fail(QStringLiteral("the LF copy was not rewritten as the canonical file"));
    return seconds;
}

// What a child process started by timeCore() does: "read:PATH" or
// "rewrite:PATH".
int runCoreJob(const QString &job)
{
    const QString kind = job.section(u':', 0, 0);
    const QString path = job.section(u':', 1);
    EntryTable table;
    FxtReader::read(path, table);
    if (kind == QLatin1String("rewrite"))
        FxtWriter::write(table, path);
    return 0;
}

// Runs each measurement once untimed, then runs times in turn, so that the
// figures compared see the same state of the machine.
std::vector<std::vector<double>> repeatInTurn(int runs,
                                              const QList<std::function<double()>> &measurements)
{
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(measurements.size()));
    for (const auto &measure : measurements)
        measure();
    for (int run = 0; run < runs; ++run) {
        progress() << "  run " << run + 1 << " of " << runs << '\n' << Qt::flush;
        for (qsizetype i = 0; i < measurements.size(); ++i)
            seconds[static_cast<std::size_t>(i)].push_back(measurements[i]());
    }
    return seconds;
}

// ---- figures ------------------------------------------------------------

Figure figure(const QString &id, const QString &label, const std::vector<double> &seconds)
{
    return {id, label, QStringLiteral("ms"), Stats::of(seconds).scaled(1e3)};
}

Figure reference(Figure f)
{
    f.reference = true;
    return f;
}

Figure compared(Figure f, const Figure &base, double highest = goal)
{
    f.multiple = f.stats.median / base.stats.median;
    f.goal = highest;
    return f;
}

std::vector<double> sums(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> total(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        total[i] = a[i] + b[i];
    return total;
}

// A figure of another kind of run, shown with its multiple of base.
Figure beside(Figure f, const Figure &base)
{
    f.multiple = f.stats.median / base.stats.median;
    f.informational = true;
    return f;
}

Figure againstThisProcess(Figure f, const Figure &base)
{
    f.id += QStringLiteral(".here");
    f.label = QStringLiteral("the same, against ") + base.label;
    f.multiple = f.stats.median / base.stats.median;
    f.informational = true;
    return f;
}

QList<Figure> measure(const Options &options, const Files &files, const Peers &peers)
{
    const QString check = QStringLiteral("check");
    const QString noLongKeys = QStringLiteral("--no-long-keys");
    const QString fmt = QStringLiteral("fmt");
    const auto s = repeatInTurn(
        options.runs,
        {
            [&] { return timeRead(files.canonical); },
            [&] { return timeWrite(files.canonical, files.written); },
            [&] { return timeCore(QStringLiteral("read"), files.canonical); },
            [&] {
                return timeFxt(options, {check, noLongKeys, files.canonical});
            },
            [&] {
                return timeFxt(options, {fmt, files.canonical});
            },
            [&] {
                return timeLfRewrite(
                    files, [&] { return timeCore(QStringLiteral("rewrite"), files.lfCopy); });
            },
            [&] {
                return timeLfRewrite(files, [&] { return timeFxt(options, {fmt, files.lfCopy}); });
            },
            [&] {
                return timeFxt(options, {check, files.canonical}, 1);
            },
            [&] {
                return timeFxt(options, {check, noLongKeys, files.semicolon}, 1);
            },
            [&] {
                return peers.python.isEmpty() ? 0.0
                                              : timeProcess(peers.python,
                                                            {QStringLiteral("-c"), pythonImport,
                                                             files.csv, files.pythonOut},
                                                            0);
            },
            [&] {
                return timeFxt(options,
                               codePage1252 + QStringList{QStringLiteral("import"), files.csv,
                                                          QStringLiteral("-o"), files.imported});
            },
            [&] {
                return peers.awk.isEmpty()
                           ? 0.0
                           : timeProcess(peers.awk, {awkExport, files.canonical}, 0);
            },
            [&] {
                return timeFxt(options, codePage1252 +
                                            QStringList{QStringLiteral("export"), files.canonical});
            },
        });
    checkImports(files, peers);
    const Figure read = reference(
        figure(QStringLiteral("read"), QStringLiteral("core here: FxtReader::read"), s[0]));
    const Figure write = reference(
        figure(QStringLiteral("write"), QStringLiteral("core here: FxtWriter::write"), s[1]));
    const Figure readWrite = reference(figure(
        QStringLiteral("readwrite"), QStringLiteral("core here: read + write"), sums(s[0], s[1])));
    const Figure coreRead = reference(
        figure(QStringLiteral("process.read"), QStringLiteral("core process: read"), s[2]));
    const Figure coreRewrite =
        reference(figure(QStringLiteral("process.rewrite"),
                         QStringLiteral("core process: read + write, LF copy"), s[5]));
    const Figure checkFigure =
        figure(QStringLiteral("check"), QStringLiteral("fxt check --no-long-keys"), s[3]);
    const Figure everyWarning =
        beside(figure(QStringLiteral("check.longkeys"),
                      QStringLiteral("the same, with the long keys' warnings"), s[7]),
               coreRead);
    const Figure gameKeys =
        beside(figure(QStringLiteral("check.gamekeys"),
                      QStringLiteral("the same, the game's keys indexed too"), s[8]),
               coreRead);
    const Figure fmtFigure =
        figure(QStringLiteral("fmt"), QStringLiteral("fxt fmt, formatted file"), s[4]);
    const Figure rewriteFigure =
        figure(QStringLiteral("fmt.rewrite"), QStringLiteral("fxt fmt, LF copy rewritten"), s[6]);
    const Figure importFigure =
        figure(QStringLiteral("import"), QStringLiteral("fxt import, the file's CSV"), s[10]);
    const Figure exportFigure =
        figure(QStringLiteral("export"), QStringLiteral("fxt export, as CSV"), s[12]);
    QList<Figure> exchange;
    if (peers.python.isEmpty()) {
        exchange.append(importFigure);
    } else {
        const Figure python =
            reference(figure(QStringLiteral("import.python"),
                             QStringLiteral("Python csv module, same FXT + fsync"), s[9]));
        exchange += {python, compared(importFigure, python, importGoal)};
    }
    if (peers.awk.isEmpty()) {
        exchange.append(exportFigure);
    } else {
        const Figure awk = reference(
            figure(QStringLiteral("export.awk"), QStringLiteral("awk printing key,text"), s[11]));
        exchange += {awk, compared(exportFigure, awk, exportGoal)};
    }
    return QList<Figure>{
               read,
               write,
               readWrite,
               coreRead,
               coreRewrite,
               compared(checkFigure, coreRead),
               againstThisProcess(checkFigure, read),
               everyWarning,
               gameKeys,
               compared(fmtFigure, coreRead),
               againstThisProcess(fmtFigure, read),
               compared(rewriteFigure, coreRewrite),
               againstThisProcess(rewriteFigure, readWrite),
           } +
           exchange;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app);
    if (!options.coreJob.isEmpty())
        return runCoreJob(options.coreJob);
    if (!QFileInfo(options.fxt).isExecutable())
        fail(QStringLiteral("no fxt program at %1 (--fxt)").arg(options.fxt));
    QTextStream out(stdout);
    out << "bench_cli, build type " << GLOSSMERE_BENCH_BUILD_TYPE << ", " << options.runs
        << " runs, fxt " << options.fxt << '\n';
    const Files files = makeFiles(options);
    exportCsv(options, files);
    const Peers peers = findPeers();
    SizeResult result;
    result.entries = options.entries;
    result.fileBytes = QFileInfo(files.canonical).size();
    result.figures = measure(options, files, peers);
    removeWritten(files);
    return BenchReport(out).print({result}) == 0 ? 0 : 1;
}
