// The editor under an address-space limit, for tst_memorylimit: started as
// a child process, it limits itself, opens the file in the main window,
// then takes away all memory but what is left free (the other programs on
// a machine can do the same) and edits. Each line it prints says what
// happened; a crash or an abort shows as its exit.
//
//   memorylimitdriver LIMIT_MB FILE FREE_MB ROUNDS
//   memorylimitdriver LIMIT_MB FILE FREE_MB (undo | delete)
//
// With ROUNDS, that many rounds of the steps a user makes. With undo or
// delete, the second entry (a long text) is deleted while memory is plenty
// or once it is short, and the deletion is undone, redone and undone again
// once it is short.

#include "entrygrid.h"
#include "entrytable.h"
#include "mainform.h"
#include "memoryroom.h"
#include "processsetup.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

using namespace glossmere;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What a step must not change when it fails: told without a copy of the
// current text, which may be longer than the memory left.
QString snapshot(const EntryTable &table)
{
    const qsizetype count = table.entryCount();
    const int row = table.currentRow();
    const QString current = count > 0
                                ? QStringLiteral("%1, a text of %2 bytes (hash %3)")
                                      .arg(QString::fromLatin1(table.keyOf(row).toByteArray()))
                                      .arg(table.textOf(row).size())
                                      .arg(qHash(table.textOf(row)))
                                : QString();
    return QStringLiteral("%1 entries, row %2: %3").arg(count).arg(row).arg(current);
}

// Everything but some megabytes of the address space, so that what is free
// is exactly that much, whatever the allocator keeps.
class Ballast
{
public:
    explicit Ballast(std::size_t freeMb)
    {
        for (;;) {
            void *block =
                ::mmap(nullptr, piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                break;
            m_blocks.push_back(block);
        }
        for (std::size_t i = 0; i < (freeMb << 20) / piece && !m_blocks.empty(); ++i) {
            ::munmap(m_blocks.back(), piece);
            m_blocks.pop_back();
        }
    }
    ~Ballast()
    {
        for (void *block : m_blocks)
            ::munmap(block, piece);
    }
    Ballast(const Ballast &) = delete;
    Ballast &operator=(const Ballast &) = delete;

private:
    static constexpr std::size_t piece = 1 << 20;
    std::vector<void *> m_blocks;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: memorylimitdriver LIMIT_MB FILE FREE_MB ROUNDS\n");
        return 2;
    }
    const rlim_t limit = rlim_t(std::atol(argv[1])) << 20;
    const rlimit bound{limit, limit};
    if (::setrlimit(RLIMIT_AS, &bound) != 0)
        return 2;

    ProcessSetup::prepare(); // as the program's main() does
    QApplication application(argc, argv);
    ScriptedDialogs dialogs;
    TfrmMainForm window(dialogs, {QStringLiteral("glossmere"), QString::fromLocal8Bit(argv[2])});
    window.FormCreate();
    window.show();
    QTest::qWait(50);
    for (const QString &error : dialogs.errors())
        say(QStringLiteral("open error: ") + error);
    EntryTable &table = window.table();
    say(QStringLiteral("opened: %1 entries, title \"%2\"")
            .arg(table.entryCount())
            .arg(window.windowTitle()));
    // Usable: it draws and takes keys.
    const bool drawn = !window.grab().isNull();
    QLineEdit *editor = window.Content->cellEditor();
    if (!editor) {
        say(QStringLiteral("no cell editor"));
        return 3;
    }
    const qsizetype errorsBefore = dialogs.errors().size();
    QTest::keyClicks(editor, QStringLiteral("x"));
    for (const QString &error : dialogs.errors().mid(errorsBefore))
        say(QStringLiteral("typing error: ") + error);
    say(QStringLiteral("usable: drawn %1, typed %2")
            .arg(drawn)
            .arg(table.entryCount() > 0 && table.textOf(table.currentRow()).endsWith("x")));

    // A step either goes through and leaves the room the window keeps for
    // itself (EntryGrid::headroomBytes) free, or fails and leaves the table
    // as it was.
    int failures = 0;
    int wrong = 0;
    int roomTaken = 0;
    const auto step = [&](const char *name, auto &&action) {
        const QString before = snapshot(table);
        const qsizetype errorsBefore = dialogs.errors().size();
        action();
        QTest::qWait(1);
        if (dialogs.errors().size() == errorsBefore) {
            if (!MemoryRoom::available(EntryGrid::headroomBytes)) {
                ++roomTaken;
                say(QStringLiteral("took the window's room: %1").arg(QLatin1String(name)));
            }
            return true;
        }
        ++failures;
        const QString after = snapshot(table);
        if (after != before) {
            ++wrong;
            say(QStringLiteral("changed by failed %1: %2 -> %3")
                    .arg(QLatin1String(name), before, after));
        }
        return false;
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [&window, key, modifiers] {
            QTest::keyClick(window.Content->cellEditor(), key, modifiers);
        };
    };
    const auto type = [&](const QString &text) {
        return [&window, text] { QTest::keyClicks(window.Content->cellEditor(), text); };
    };

    const bool deleteBefore = std::strcmp(argv[4], "undo") == 0;
    const bool deleteAfter = std::strcmp(argv[4], "delete") == 0;
    const auto textOf = [&table](qsizetype entry) {
        return entry < table.entryCount()
                   ? std::pair(table.textOf(entry).size(), qHash(table.textOf(entry)))
                   : std::pair(qsizetype(-1), std::size_t(0));
    };
    const auto longText = textOf(1);
    if (deleteBefore || deleteAfter)
        press(Qt::Key_Down)();
    if (deleteBefore) {
        press(Qt::Key_Delete, Qt::ControlModifier)();
        say(QStringLiteral("deleted: %1 entries").arg(table.entryCount()));
    }
    const qsizetype errorsBeforeEditing = dialogs.errors().size();
    std::optional<Ballast> ballast(std::in_place, std::size_t(std::atol(argv[3])));
    if (deleteBefore || deleteAfter) {
        std::vector<const char *> names{"undo", "redo", "undo"};
        if (deleteAfter)
            names.insert(names.begin(), "delete");
        for (const char *name : names) {
            const Qt::Key key = *name == 'd'   ? Qt::Key_Delete
                                : *name == 'u' ? Qt::Key_Z
                                               : Qt::Key_Y;
            const bool done = step(name, press(key, Qt::ControlModifier));
            say(QStringLiteral("%1: %2, %3 entries, the long text %4")
                    .arg(QLatin1String(name),
                         done ? QStringLiteral("done") : QStringLiteral("failed"))
                    .arg(table.entryCount())
                    .arg(textOf(1) == longText ? QStringLiteral("whole") : QStringLiteral("gone")));
        }
    } else {
        // Rounds of the editing steps a user makes: a new entry, typing
        // into it, moves, a delete, undo and redo.
        for (int round = 0; round < std::atoi(argv[4]); ++round) {
            step("append",
                 [&] { window.findChild<QAction *>(QStringLiteral("ToolButton5"))->trigger(); });
            step("down", press(Qt::Key_Down, Qt::ControlModifier));
            step("typing", type(QStringLiteral("round")));
            step("insert", press(Qt::Key_Insert));
            step("typing", type(QStringLiteral("ab")));
            step("up", press(Qt::Key_Up));
            step("delete", press(Qt::Key_Delete, Qt::ControlModifier));
            step("undo", press(Qt::Key_Z, Qt::ControlModifier));
            step("redo", press(Qt::Key_Y, Qt::ControlModifier));
        }
    }
    const QStringList errors = dialogs.errors().mid(errorsBeforeEditing);
    say(QStringLiteral("edited: %1 failed steps, %2 changed the table, %3 took the window's room%4")
            .arg(failures)
            .arg(wrong)
            .arg(roomTaken)
            .arg(errors.isEmpty() ? QString() : QStringLiteral(", last error: ") + errors.last()));
    // Still drawing once the ballast is gone.
    ballast.reset();
    say(QStringLiteral("drawn at the end: %1").arg(!window.grab().isNull()));
    return 0;
}
