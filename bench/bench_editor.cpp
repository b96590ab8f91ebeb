// bench_editor: how fast the editor shows and edits a large file.
//
// Build it optimised and run it by hand, with a display or offscreen:
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench -j2 --target bench_editor
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_editor --entries 1000000 --runs 5
//
// It makes (or reuses) the benchmark file of bench_document, then starts
// itself --runs times as a child process for each of:
//   - first paint: the program's start-up with the file as its first
//     argument, from main() to the first paint of the grid with the rows;
//   - core read: FxtReader::read of the same file alone, in a fresh process;
//   - an empty window: start-up to first paint without a file, for the
//     memory the window itself takes;
// and once a child that loads the file in the window and times, --runs
// times each, a scroll to the last row, a typed character, Insert,
// Ctrl+Delete, undo and redo, a find that finds nothing in the whole table
// and one that finds the next match, Save As to a temporary file, the two
// finds again matching case, and Replace all of a word of some 100,000
// matches with its undo and redo, Go to a line and to a key, each with the
// repaint that follows; then
// how long counting the matches of a letter takes and how long it holds up
// typing at most, what the step of a Replace all holds beside the bytes it
// changed, and what a thousand steps of typing add to the history. Medians are printed with
// the goals.

#include "codepage.h"
#include "entrygrid.h"
#include "entrysearch.h"
#include "entrytable.h"
#include "findbar.h"
#include "gotobar.h"
#include "fxtformat.h"
#include "fxtgenerator.h"
#include "fxtreader.h"
#include "mainform.h"
#include "memoryprobe.h"
#include "userdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace glossmere;

namespace {

QElapsedTimer sinceStart;

// Dialogs that never ask: Save As writes to a temporary file.
class BenchDialogs : public UserDialogs
{
public:
    QString savePath;
    Answer askSaveChanges() override { return No; }
    bool confirmSaveWithoutKeylessEntries(qsizetype, const QString &) override { return true; }
    bool confirmReplacePartlyRead(const QString &, qsizetype, qsizetype) override { return true; }
    bool confirmSaveStoppingLine(qsizetype, qsizetype, qsizetype) override { return true; }
    std::optional<QString> chooseFileToOpen() override { return std::nullopt; }
    std::optional<QString> chooseFileToSave() override { return savePath; }
    bool confirmReplace(const QString &) override { return true; }
    bool confirmSaveOverChanges(const QString &) override { return true; }
    bool confirmRestoreInterruptedSave(const QString &, const QString &) override { return false; }
    void showError(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

// Ends the event loop at the first paint of watched and reports the time.
class FirstPaint : public QObject
{
public:
    qint64 elapsedMs = -1;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && elapsedMs < 0) {
            elapsedMs = sinceStart.elapsed();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(object, event);
    }
};

int runFirstPaint(int argc, char **argv, const QString &file)
{
    QApplication application(argc, argv);
    BenchDialogs dialogs;
    QStringList arguments{QStringLiteral("glossmere")};
    if (!file.isEmpty())
        arguments.append(file);
    TfrmMainForm form(dialogs, arguments);
    form.FormCreate();
    FirstPaint watcher;
    form.Content->viewport()->installEventFilter(&watcher);
    form.show();
    QApplication::exec();
    std::printf("%lld %lld %lld\n", static_cast<long long>(watcher.elapsedMs),
                static_cast<long long>(MemoryProbe::residentBytes()),
                static_cast<long long>(form.table().entryCount()));
    return 0;
}

int runCoreRead(const QString &file)
{
    const qint64 before = MemoryProbe::residentBytes();
    QElapsedTimer timer;
    timer.start();
    EntryTable table;
    FxtReader::read(file, table);
    std::printf("%lld %lld %lld\n", static_cast<long long>(timer.elapsed()),
                static_cast<long long>(MemoryProbe::residentBytes() - before),
                static_cast<long long>(table.entryCount()));
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Times action followed by the repaint the user waits for.
double timeOne(TfrmMainForm &form, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    form.Content->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

int runInteractive(int argc, char **argv, const QString &file, int runs)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    BenchDialogs dialogs;
    dialogs.savePath = folder.filePath(QStringLiteral("saved.fxt"));
    TfrmMainForm form(dialogs, {QStringLiteral("glossmere"), file});
    form.FormCreate();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QCoreApplication::processEvents();

    auto editor = [&] { return static_cast<QWidget *>(form.Content->cellEditor()); };
    FindBar *find = form.findBar();
    auto searchFor = [&](const char *text, bool matchCase = false) {
        find->open();
        find->matchCaseBox()->setChecked(matchCase);
        find->field()->clear();
        QTest::keyClicks(find->field(), QString::fromLatin1(text));
        while (find->isCounting())
            QCoreApplication::processEvents();
    };
    // Replace all of a word of some 100,000 matches; before each run the
    // table is put back as it was read.
    const char *const replacedWord = "go";
    const char *const replacement = "walk";
    auto putBack = [&] {
        EntryTable &table = form.table();
        while (table.history().canUndo() && table.history().toUndo().kind == EditHistory::Kind::Cells)
            table.undo();
    };
    auto prepareReplace = [&] {
        putBack();
        find->openReplace();
        find->matchCaseBox()->setChecked(false);
        find->field()->setText(QString::fromLatin1(replacedWord));
        find->replaceField()->setText(QString::fromLatin1(replacement));
    };
    auto *goTo = form.findChild<GoToBar *>();
    auto prepareGoTo = [&](const QString &target) {
        goTo->open();
        goTo->field()->setText(target);
    };
    auto replaceAllAndLeave = [&] {
        prepareReplace();
        find->replaceAll();
        find->dismiss();
    };
    struct Figure
    {
        const char *name;
        double goalMs;
        std::function<void()> action;
        std::function<void()> prepare = {};
    };
    const QList<Figure> figures = {
        {"scroll to the last row (Ctrl+Down)", 50,
         [&] { QTest::keyClick(editor(), Qt::Key_Down, Qt::ControlModifier); }},
        {"back to the first row (Ctrl+Up)", 50,
         [&] { QTest::keyClick(editor(), Qt::Key_Up, Qt::ControlModifier); }},
        {"type a character", 50, [&] { QTest::keyClick(editor(), Qt::Key_X); }},
        {"Insert a blank entry", 50, [&] { QTest::keyClick(editor(), Qt::Key_Insert); }},
        {"Ctrl+Delete the current row", 50,
         [&] { QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier); }},
        {"Ctrl+Z of a typed cell", 50, [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); },
         [&] { QTest::keyClicks(editor(), QStringLiteral("typed")); }},
        {"Ctrl+Y of it", 50, [&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); },
         [&] {
             QTest::keyClicks(editor(), QStringLiteral("typed"));
             QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Ctrl+Z of Ctrl+Delete", 50, [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); },
         [&] { QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier); }},
        {"F3, no match in the whole table", 50, [&] { find->findNext(); }, [&] { searchFor("zqxj"); }},
        {"F3 to the next match of a word", 50, [&] { find->findNext(); }, [&] { searchFor("wanted level"); }},
        // Save looks for texts without a key before it writes: that scan is
        // a part of the Save As figure below.
        {"Save's look for texts without a key", 30, [&] { FxtFormat::droppedEntries(form.table()); }},
        {"Save As (safe save, fsync included)", 300, [&] { form.SaveFXTAs1Click(); }},
        {"F3, no match, match case", 50, [&] { find->findNext(); }, [&] { searchFor("zqxj", true); }},
        {"F3 to the next match, match case", 50, [&] { find->findNext(); },
         [&] { searchFor("wanted level", true); }},
        {"Replace all, 100,000 matches and more", 1000, [&] { find->replaceAll(); }, prepareReplace},
        {"Ctrl+Z of Replace all", 1000, [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); },
         replaceAllAndLeave},
        {"Ctrl+Y of it", 1000, [&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); },
         [&] {
             replaceAllAndLeave();
             QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Go to a line near the end", 50, [&] { goTo->goTo(); }, [&] { prepareGoTo(QStringLiteral("999990")); }},
        {"Go to a key near the end", 50, [&] { goTo->goTo(); },
         [&] {
             putBack();
             prepareGoTo(CodePage::decode(form.table().keyAtRow(form.table().rowCount() - 3)).toLower());
         }},
    };
    for (const Figure &figure : figures) {
        QList<double> times;
        for (int run = 0; run < runs; ++run) {
            QTest::keyClick(editor(), Qt::Key_Down); // a fresh cell for every run
            if (figure.prepare)
                figure.prepare();
            times.append(timeOne(form, figure.action));
            find->dismiss();
        }
        const double m = median(times);
        std::printf("  %-40s %9.2f ms   goal < %3.0f ms  %s\n", figure.name, m, figure.goalMs,
                    m < figure.goalMs ? "PASS" : "MISS");
    }

    // Counting the matches of a letter: in slices from the event loop, so
    // typing goes on meanwhile. The count is done after all slices; typing
    // waits at most for the longest one (or the keystroke's own search).
    QList<double> countTimes;
    QList<double> holdUps;
    for (int run = 0; run < runs; ++run) {
        find->open();
        find->field()->clear();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(find->field(), Qt::Key_E);
        double longest = timer.nsecsElapsed() / 1e6;
        while (find->isCounting()) {
            QElapsedTimer slice;
            slice.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, slice.nsecsElapsed() / 1e6);
        }
        countTimes.append(timer.nsecsElapsed() / 1e6);
        holdUps.append(longest);
        find->dismiss();
    }
    std::printf("  %-40s %9.2f ms   goal < 200 ms  %s   (%s)\n", "count of a letter's matches", median(countTimes),
                median(countTimes) < 200 ? "PASS" : "MISS", qPrintable(find->countText()));
    std::printf("  %-40s %9.2f ms   goal <  50 ms  %s\n", "longest hold-up of typing meanwhile", median(holdUps),
                median(holdUps) < 50 ? "PASS" : "MISS");

    // What the step of a Replace all holds, beside the bytes it changed:
    // each match's word out and its replacement in.
    {
        putBack();
        const qsizetype matches =
            EntrySearch(QString::fromLatin1(replacedWord)).count(form.table(), 0, form.table().entryCount());
        prepareReplace();
        find->replaceAll();
        const EditHistory::Change &step = form.table().history().toUndo();
        const double stepBytes = double(sizeof step + step.cells->memoryUsage());
        const double changedBytes = double(matches) * double(qstrlen(replacedWord) + qstrlen(replacement));
        std::printf("  %-40s %9.1f KB   (%lld matches, %s)\n", "memory of the Replace all step", stepBytes / 1024,
                    static_cast<long long>(matches), qPrintable(find->resultText()));
        std::printf("  %-40s %9.2fx     goal <= 2x     %s\n", "step / bytes it changed", stepBytes / changedBytes,
                    stepBytes <= 2 * changedBytes ? "PASS" : "MISS");
        find->dismiss(); // the step stays: the typing below adds to the history after it
    }

    // A thousand visits to cells, each typed into: what the history holds.
    const std::size_t historyBefore = form.table().history().memoryUsage();
    for (int step = 0; step < 1000; ++step) {
        QTest::keyClick(editor(), Qt::Key_Down);
        QTest::keyClicks(editor(), QStringLiteral("a new text"));
    }
    const double historyKb = (form.table().history().memoryUsage() - historyBefore) / 1024.0;
    std::printf("  %-40s %9.1f KB   goal < 500 KB  %s\n", "history of 1000 typed cells", historyKb,
                historyKb < 500 ? "PASS" : "MISS");
    return 0;
}

struct ChildFigures
{
    QList<double> ms;
    QList<double> resident;
    qint64 entries = 0;
};

ChildFigures runChildren(const QStringList &arguments, int runs)
{
    ChildFigures figures;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(-1);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 3) {
            std::fprintf(stderr, "child %s failed\n", qPrintable(arguments.join(u' ')));
            continue;
        }
        figures.ms.append(fields[0].toDouble());
        figures.resident.append(fields[1].toDouble());
        figures.entries = fields[2].toLongLong();
    }
    return figures;
}

int runParent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("entries"), QStringLiteral("Entries of the file."), QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each figure."), QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the file."), QStringLiteral("path"),
                      QDir::temp().filePath(QStringLiteral("glossmere-bench"))});
    parser.process(application);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QDir().mkpath(parser.value(QStringLiteral("dir")));
    bool reused = false;
    const QString file = FxtGenerator::ensureFile(parser.value(QStringLiteral("dir")),
                                                  parser.value(QStringLiteral("entries")).toLongLong(), 1, &reused);
    std::printf("Glossmere editor benchmark, %s, platform %s, %d runs a figure\n", qPrintable(file),
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))), runs);

    const ChildFigures paint = runChildren({QStringLiteral("--first-paint"), file}, runs);
    const ChildFigures core = runChildren({QStringLiteral("--core-read"), file}, runs);
    const ChildFigures empty = runChildren({QStringLiteral("--first-paint"), QString()}, runs);
    const double paintMs = median(paint.ms);
    const double coreMs = median(core.ms);
    std::printf("  %-40s %9.1f ms   goal < 400 ms  %s\n", "start-up to first paint with the file", paintMs,
                paintMs < 400 ? "PASS" : "MISS");
    std::printf("  %-40s %9.1f ms\n", "core read alone", coreMs);
    std::printf("  %-40s %9.2fx     goal <= 2x     %s\n", "first paint / core read", paintMs / coreMs,
                paintMs <= 2 * coreMs ? "PASS" : "MISS");
    std::printf("  %-40s %9.1f ms\n", "start-up to first paint, no file", median(empty.ms));
    const double viewBytes = median(paint.resident) - median(empty.resident) - median(core.resident);
    const double perRow = paint.entries > 0 ? viewBytes / paint.entries : 0;
    std::printf("  %-40s %9.1f bytes goal <= 10     %s\n", "memory the view adds a row", perRow,
                perRow <= 10 ? "PASS" : "MISS");
    std::fflush(stdout);

    QProcess interactive;
    interactive.setProcessChannelMode(QProcess::ForwardedChannels);
    interactive.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--interactive"), file, QString::number(runs)});
    interactive.waitForFinished(-1);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceStart.start();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--first-paint"))
        return runFirstPaint(1, argv, file);
    if (mode == QLatin1String("--core-read"))
        return runCoreRead(file);
    if (mode == QLatin1String("--interactive"))
        return runInteractive(1, argv, file, argc > 3 ? std::atoi(argv[3]) : 5);
    return runParent(argc, argv);
}
