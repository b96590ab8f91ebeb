// bench_editor: how fast the editor starts, shows and edits a large file.
//
// Build it optimised and run it by hand, with a display or offscreen, pinned
// to one core (the machine's other work then disturbs all figures alike):
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench -j2 --target bench_editor
//   taskset -c 2 build-bench/bench/bench_editor --entries 1000000 --runs 5
//   taskset -c 2 build-bench/bench/bench_editor --entries 100000,1000000,5000000 --start-only
//
// It makes (or reuses) the benchmark file of bench_document for each size,
// in a folder of its own below --dir, then starts, --runs times in turn after one unmeasured round:
//   - bench_minimalwindow, an empty QMainWindow built with the same flags,
//     to its first paint: the floor of the start-up (and, for comparison,
//     the same window with a menu bar and a line of text);
//   - bench_editorstart, the program's own start-up (EditorStart) without a
//     file, and with the file as its first argument, to the first paint of
//     the grid, stage by stage;
//   - core read: FxtReader::read of the same file alone, in a fresh process:
//     the document core's part of the open;
//   - vim loading the same file to its first screen in a terminal
//     (VimFirstScreen says how), the peer of the open;
// each timed from the start of its process (FirstPaintClock). The figures
// are the medians, as ratios to their peer with their goals (the median of
// the ratios of the runs of one round, measured next to each other), and
// the growth of each from one size to the next. Then (unless --start-only) a child
// that loads the file of the first size in the window and times, --runs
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
#include "firstpaintclock.h"
#include "fxtformat.h"
#include "fxtgenerator.h"
#include "fxtreader.h"
#include "gotobar.h"
#include "mainform.h"
#include "memoryprobe.h"
#include "userdialogs.h"
#include "vimfirstscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace glossmere;

namespace {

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
    void showError(const QString &text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

// FxtReader::read of the file alone, in a process of its own: the
// document core's part of the open, timed from its call.
int runCoreRead(const QString &file)
{
    const qint64 before = MemoryProbe::residentBytes();
    QElapsedTimer timer;
    timer.start();
    EntryTable table;
    FxtReader::read(file, table);
    std::printf("read %.3f resident %lld entries %lld\n", timer.nsecsElapsed() / 1e6,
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
        while (table.history().canUndo() &&
               table.history().toUndo().kind == EditHistory::Kind::Cells)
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
        {"Ctrl+Z of a typed cell", 50,
         [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); },
         [&] { QTest::keyClicks(editor(), QStringLiteral("typed")); }},
        {"Ctrl+Y of it", 50, [&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); },
         [&] {
             QTest::keyClicks(editor(), QStringLiteral("typed"));
             QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Ctrl+Z of Ctrl+Delete", 50,
         [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); },
         [&] { QTest::keyClick(editor(), Qt::Key_Delete, Qt::ControlModifier); }},
        {"F3, no match in the whole table", 50, [&] { find->findNext(); },
         [&] { searchFor("zqxj"); }},
        {"F3 to the next match of a word", 50, [&] { find->findNext(); },
         [&] { searchFor("wanted level"); }},
        // Save looks for texts without a key before it writes: that scan is
        // a part of the Save As figure below.
        {"Save's look for texts without a key", 30,
         [&] { FxtFormat::droppedEntries(form.table()); }},
        {"Save As (safe save, fsync included)", 300, [&] { form.SaveFXTAs1Click(); }},
        {"F3, no match, match case", 50, [&] { find->findNext(); },
         [&] { searchFor("zqxj", true); }},
        {"F3 to the next match, match case", 50, [&] { find->findNext(); },
         [&] { searchFor("wanted level", true); }},
        {"Replace all, 100,000 matches and more", 1000, [&] { find->replaceAll(); },
         prepareReplace},
        {"Ctrl+Z of Replace all", 1000,
         [&] { QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier); }, replaceAllAndLeave},
        {"Ctrl+Y of it", 1000, [&] { QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier); },
         [&] {
             replaceAllAndLeave();
             QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {"Go to a line near the end", 50, [&] { goTo->goTo(); },
         [&] { prepareGoTo(QStringLiteral("999990")); }},
        {"Go to a key near the end", 50, [&] { goTo->goTo(); },
         [&] {
             putBack();
             prepareGoTo(
                 CodePage::decode(form.table().keyAtRow(form.table().rowCount() - 3)).toLower());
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
    std::printf("  %-40s %9.2f ms   goal < 200 ms  %s   (%s)\n", "count of a letter's matches",
                median(countTimes), median(countTimes) < 200 ? "PASS" : "MISS",
                qPrintable(find->countText()));
    std::printf("  %-40s %9.2f ms   goal <  50 ms  %s\n", "longest hold-up of typing meanwhile",
                median(holdUps), median(holdUps) < 50 ? "PASS" : "MISS");

    // What the step of a Replace all holds, beside the bytes it changed:
    // each match's word out and its replacement in.
    {
        putBack();
        const qsizetype matches = EntrySearch(QString::fromLatin1(replacedWord))
                                      .count(form.table(), 0, form.table().entryCount());
        prepareReplace();
        find->replaceAll();
        const EditHistory::Change &step = form.table().history().toUndo();
        const double stepBytes = double(sizeof step + step.cells->memoryUsage());
        const double changedBytes =
            double(matches) * double(qstrlen(replacedWord) + qstrlen(replacement));
        std::printf("  %-40s %9.1f KB   (%lld matches, %s)\n", "memory of the Replace all step",
                    stepBytes / 1024, static_cast<long long>(matches),
                    qPrintable(find->resultText()));
        std::printf("  %-40s %9.2fx     goal <= 2x     %s\n", "step / bytes it changed",
                    stepBytes / changedBytes, stepBytes <= 2 * changedBytes ? "PASS" : "MISS");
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

// The median of combine(b, a) over the runs, a run's figures with each
// other: runs of a round are measured next to each other, so that a slow
// spell of the machine weighs on both. Where runs are missing, the
// figures' medians are combined.
double pairedMedian(const QList<double> &a, const QList<double> &b,
                    const std::function<double(double, double)> &combine)
{
    if (a.isEmpty() || a.size() != b.size())
        return combine(median(b), median(a));
    QList<double> combined;
    for (qsizetype run = 0; run < a.size(); ++run)
        combined.append(combine(b[run], a[run]));
    return median(combined);
}

// The figures of one kind of child process over its runs, by name.
struct ChildFigures
{
    QMap<QByteArray, QList<double>> runs;

    double median(const char *name) const { return ::median(runs.value(name)); }
    // The median of the time from one stage to a later one, run by run.
    double medianGap(const char *from, const char *to) const
    {
        return pairedMedian(runs.value(from), runs.value(to), std::minus<>());
    }
    bool isEmpty() const { return runs.isEmpty(); }
};

// Runs program with arguments once and adds the "name value" pairs it
// prints to figures, unless measured is false (a warm-up). The child is
// told when it was started (FirstPaintClock).
void runChild(const QString &program, const QStringList &arguments,
              const QProcessEnvironment &environment, ChildFigures *figures, bool measured = true)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment started = environment;
    started.insert(QString::fromLatin1(FirstPaintClock::startedVariable),
                   QString::number(FirstPaintClock::nowNs()));
    child.setProcessEnvironment(started);
    child.start(program, arguments);
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || fields.size() < 2 ||
        fields.size() % 2 != 0) {
        std::fprintf(stderr, "child %s %s failed\n", qPrintable(program),
                     qPrintable(arguments.join(u' ')));
        return;
    }
    if (!measured)
        return;
    for (qsizetype at = 0; at + 1 < fields.size(); at += 2)
        figures->runs[fields[at]].append(fields[at + 1].toDouble());
}

const char *verdict(bool pass)
{
    return pass ? "PASS" : "MISS";
}

void printRatio(const char *name, double value, double goal)
{
    std::printf("  %-44s %9.2fx     goal <= %.1fx  %s\n", name, value, goal,
                verdict(value <= goal));
}

// What one file size gave.
struct SizeFigures
{
    qint64 entries = 0;
    double fileMB = 0;
    ChildFigures editor; // the start-up with the file
    ChildFigures core;   // the core's read alone
    QList<double> vim;   // vim to its first screen, ms
};

int runParent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("entries"),
                      QStringLiteral("Entries of the file; several, comma-separated, "
                                     "for the growth from one size to the next."),
                      QStringLiteral("n[,n...]"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each figure."),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("Folder of the file."),
                      QStringLiteral("path"),
                      QDir::temp().filePath(QStringLiteral("glossmere-bench"))});
    parser.addOption({QStringLiteral("vim"),
                      QStringLiteral("The vim the open is compared with; none if empty."),
                      QStringLiteral("path"), QStringLiteral("/usr/bin/vim")});
    parser.addOption(
        {QStringLiteral("start-only"), QStringLiteral("Only the start-up figures, no editing.")});
    parser.process(application);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QList<SizeFigures> sizes;
    QStringList files;
    for (const QString &count :
         parser.value(QStringLiteral("entries")).split(u',', Qt::SkipEmptyParts)) {
        bool reused = false;
        // Each file in a folder of its own: the editor reads the files the
        // game reads before the one opened (GameFolder), and the other
        // sizes' files are no part of what the open of this one costs.
        const QString folder = QDir(parser.value(QStringLiteral("dir"))).filePath(count);
        QDir().mkpath(folder);
        files.append(FxtGenerator::ensureFile(folder, count.toLongLong(), 1, &reused));
        SizeFigures size;
        size.entries = count.toLongLong();
        size.fileMB = QFileInfo(files.last()).size() / 1e6;
        sizes.append(size);
    }
    QString vim = parser.value(QStringLiteral("vim"));
    if (!vim.isEmpty() && !QFileInfo(vim).isExecutable()) {
        std::fprintf(stderr, "no vim at %s: the open is not compared with it\n", qPrintable(vim));
        vim.clear();
    }
    std::printf("Glossmere editor benchmark, platform %s, %d runs a figure, medians; times from "
                "the start of "
                "the process\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default"))),
                runs);

    // The children register the file type in a home of their own, as every
    // start does, without touching the user's.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal = QStringLiteral(GLOSSMERE_BENCH_MINIMAL_WINDOW);
    const QString editorStart = QStringLiteral(GLOSSMERE_BENCH_EDITOR_START);
    ChildFigures minimalWindow;
    ChildFigures menuWindow;
    ChildFigures empty;
    // One unmeasured round first: the registration's first writing, the
    // file and the programs into the page cache. Then the kinds of child
    // take turns, so that a slow spell of the machine hits all alike.
    for (int run = -1; run < runs; ++run) {
        const bool measured = run >= 0;
        runChild(minimal, {}, environment, &minimalWindow, measured);
        runChild(minimal, {QStringLiteral("--menu")}, environment, &menuWindow, measured);
        runChild(editorStart, {}, environment, &empty, measured);
        for (qsizetype at = 0; at < sizes.size(); ++at) {
            // Who comes first takes turns as well: a large file's open goes
            // faster or slower by what the one before left of the memory
            // (the huge pages it freed, or fragments).
            const auto editorChild = [&] {
                runChild(editorStart, {files[at]}, environment, &sizes[at].editor, measured);
            };
            const auto coreChild = [&] {
                runChild(self, {QStringLiteral("--core-read"), files[at]}, environment,
                         &sizes[at].core, measured);
            };
            const auto vimChild = [&] {
                if (vim.isEmpty())
                    return;
                const double ms = VimFirstScreen::timeMs(vim, files[at]);
                if (ms < 0)
                    std::fprintf(stderr, "vim did not show %s\n", qPrintable(files[at]));
                else if (measured)
                    sizes[at].vim.append(ms);
            };
            const std::function<void()> children[] = {editorChild, coreChild, vimChild};
            const int first = (run + 1) % 3;
            for (int child = 0; child < 3; ++child)
                children[(first + child) % 3]();
        }
    }
    if (minimalWindow.isEmpty() || empty.isEmpty())
        return 1;

    std::printf("Start-up without a file\n");
    const double minimalMs = minimalWindow.median("paint");
    const double emptyMs = empty.median("paint");
    std::printf("  %-44s %9.1f ms\n", "minimal Qt window to its first paint", minimalMs);
    std::printf("  %-44s %9.1f ms\n", "  the same with a menu bar and text",
                menuWindow.median("paint"));
    std::printf("  %-44s %9.1f ms\n", "the editor to its first paint", emptyMs);
    std::printf("    %-42s %9.1f ms %9.1f ms\n", "to main; the minimal window",
                empty.median("main"), minimalWindow.median("main"));
    std::printf("    %-42s %9.1f ms %9.1f ms\n", "the application; the minimal window's",
                empty.medianGap("main", "application"),
                minimalWindow.medianGap("main", "application"));
    std::printf("    %-42s %9.1f ms\n", "the main window made",
                empty.medianGap("application", "window"));
    std::printf("    %-42s %9.1f ms\n", "its creation actions",
                empty.medianGap("window", "created"));
    std::printf("    %-42s %9.1f ms\n", "the About window set",
                empty.medianGap("created", "ready"));
    std::printf("    %-42s %9.1f ms %9.1f ms\n", "shown and painted; the minimal window",
                empty.medianGap("ready", "paint"), minimalWindow.medianGap("application", "paint"));
    const QList<double> &emptyRuns = empty.runs.value("paint");
    printRatio("no-file start / minimal window",
               pairedMedian(minimalWindow.runs.value("paint"), emptyRuns, std::divides<>()), 1.3);
    std::printf("  %-44s %9.2fx\n", "  / the one with a menu bar and text",
                pairedMedian(menuWindow.runs.value("paint"), emptyRuns, std::divides<>()));
    const double minimalMB = minimalWindow.median("resident") / 1e6;
    std::printf("  %-44s %9.1f MB\n", "resident, minimal window", minimalMB);
    std::printf("  %-44s %9.1f MB\n", "resident, the editor without a file",
                empty.median("resident") / 1e6);

    for (const SizeFigures &size : std::as_const(sizes)) {
        if (size.editor.isEmpty() || size.core.isEmpty())
            return 1;
        std::printf("A file of %lld entries, %.1f MB\n", static_cast<long long>(size.entries),
                    size.fileMB);
        const ChildFigures &editor = size.editor;
        const double paintMs = editor.median("paint");
        const double coreMs = size.core.median("read");
        std::printf("  %-44s %9.1f ms   goal < 400 ms  %s\n", "the editor to its first window",
                    paintMs, verdict(paintMs < 400));
        std::printf("    %-42s %9.1f ms\n", "to main", editor.median("main"));
        std::printf("    %-42s %9.1f ms\n", "the application",
                    editor.medianGap("main", "application"));
        std::printf("    %-42s %9.1f ms\n", "the main window made",
                    editor.medianGap("application", "window"));
        std::printf("    %-42s %9.1f ms\n", "its creation actions, the file read",
                    editor.medianGap("window", "created"));
        std::printf("    %-42s %9.1f ms\n", "the About window set",
                    editor.medianGap("created", "ready"));
        std::printf("    %-42s %9.1f ms\n", "shown and painted",
                    editor.medianGap("ready", "paint"));
        std::printf("  %-44s %9.1f ms\n", "the core's read alone (FxtReader::read)", coreMs);
        const QList<double> &paintRuns = editor.runs.value("paint");
        const QList<double> &coreRuns = size.core.runs.value("read");
        // The file is read beside the application's and the window's start:
        // what is left to wait for once the window is made is the rest of
        // the read, the grid taking it and the first paint.
        std::printf("  %-44s %9.1f ms\n", "after the window is made (read, grid, paint)",
                    pairedMedian(editor.runs.value("window"), paintRuns, std::minus<>()));
        printRatio("first window / core read", pairedMedian(coreRuns, paintRuns, std::divides<>()),
                   2);
        if (!size.vim.isEmpty()) {
            const double vimMs = median(size.vim);
            std::printf("  %-44s %9.1f ms\n", "vim to its first screen", vimMs);
            printRatio("first window / vim", pairedMedian(size.vim, paintRuns, std::divides<>()),
                       size.entries < 1000000 ? 1.5 : 0.5);
        }
        const double residentMB = editor.median("resident") / 1e6;
        const double allowedMB = minimalMB + 1.6 * size.fileMB;
        std::printf("  %-44s %9.1f MB   goal <= %.1f MB (minimal window + 1.6 x file)  %s\n",
                    "resident with the file", residentMB, allowedMB,
                    verdict(residentMB <= allowedMB));
        std::printf("  %-44s %9.1f MB\n", "the core's read alone adds",
                    size.core.median("resident") / 1e6);
        const double viewBytes =
            editor.median("resident") - empty.median("resident") - size.core.median("resident");
        const double perRow = size.entries > 0 ? viewBytes / size.entries : 0;
        std::printf("  %-44s %9.1f bytes goal <= 10     %s\n", "memory the view adds a row", perRow,
                    verdict(perRow <= 10));
    }
    // Growth from one size to the next: at most 1.1 times the growth of the
    // file (5.5x from 1M to 5M entries).
    for (qsizetype at = 1; at < sizes.size(); ++at) {
        const SizeFigures &from = sizes[at - 1];
        const SizeFigures &to = sizes[at];
        const double goal = 1.1 * double(to.entries) / double(from.entries);
        std::printf("From %lld to %lld entries\n", static_cast<long long>(from.entries),
                    static_cast<long long>(to.entries));
        const auto growth = [&](const char *name, double before, double after) {
            std::printf("  %-44s %9.2fx     goal <= %.1fx  %s\n", name, after / before, goal,
                        verdict(after / before <= goal));
        };
        growth("the editor to its first window", from.editor.median("paint"),
               to.editor.median("paint"));
        const auto afterWindow = [](const SizeFigures &size) {
            return pairedMedian(size.editor.runs.value("window"), size.editor.runs.value("paint"),
                                std::minus<>());
        };
        growth("after the window is made", afterWindow(from), afterWindow(to));
        growth("the core's read", from.core.median("read"), to.core.median("read"));
        growth("resident beyond the minimal window",
               from.editor.median("resident") - minimalWindow.median("resident"),
               to.editor.median("resident") - minimalWindow.median("resident"));
        if (!from.vim.isEmpty() && !to.vim.isEmpty())
            std::printf("  %-44s %9.2fx\n", "vim (for comparison)",
                        median(to.vim) / median(from.vim));
    }
    std::fflush(stdout);

    if (parser.isSet(QStringLiteral("start-only")))
        return 0;
    QProcess interactive;
    interactive.setProcessChannelMode(QProcess::ForwardedChannels);
    interactive.start(self,
                      {QStringLiteral("--interactive"), files.first(), QString::number(runs)});
    interactive.waitForFinished(-1);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("--core-read"))
        return runCoreRead(file);
    if (mode == QLatin1String("--interactive"))
        return runInteractive(1, argv, file, argc > 3 ? std::atoi(argv[3]) : 5);
    return runParent(argc, argv);
}
