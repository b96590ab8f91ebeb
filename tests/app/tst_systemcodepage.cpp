// The editor on a Cyrillic system: run with LC_ALL=ru_RU.UTF-8 (ctest sets
// it), as a Russian user's desktop session would. The files are Windows-1251
// bytes, as the game reads them there.

#include "codepage.h"
#include "entriestext.h"
#include "entrygrid.h"
#include "gridsteps.h"
#include "mainform.h"
#include "programinfo.h"
#include "savedheader.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace glossmere;

namespace {

// ПРИВЕТ мир, Пока до свидания
const QByteArray cyrillicFile = "\xcf\xd0\xc8\xc2\xc5\xd2 \xec\xe8\xf0\r\n"
                                "\xcf\xee\xea\xe0 \xe4\xee \xf1\xe2\xe8\xe4\xe0\xed\xe8\xff\r\n";

// Returns the file's bytes, or an empty array when it cannot be opened, so a save that wrote
// nothing fails the comparison with the expected non-empty bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Drives the main window on real files under the Cyrillic locale: what the grid shows, what the
// scripted dialogs report and what a save writes back.
class TestSystemCodePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theLocaleChoosesCyrillic();
    void opensShowsEditsAndSavesCyrillic();
    void refusesALetterThePageCannotHold();
    void keysAreUniqueIgnoringCyrillicCase();

private:
    void openFile(const QByteArray &content);

    // Each test gets a fresh folder, dialog script and window: init makes the first two, openFile
    // the window.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfrmMainForm> m_window;
    QString m_path;
};

void TestSystemCodePage::initTestCase()
{
    ProgramInfo::identify();
    // Keeps the application running when a test's window is destroyed, so the next test can open
    // its own.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestSystemCodePage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_path = m_folder->filePath(QStringLiteral("mod.fxt"));
}

void TestSystemCodePage::cleanup()
{
    // The window goes first because it was built on a reference to the dialogs; the folder goes
    // last, after nothing uses its file.
    m_window.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestSystemCodePage::openFile(const QByteArray &content)
{
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The path follows the program name, as on a command line that opens the file; FormCreate runs
    // before the window is shown.
    m_window = std::make_unique<TfrmMainForm>(*m_dialogs,
                                              QStringList{QStringLiteral("glossmere"), m_path});
    m_window->FormCreate();
    m_window->show();
    m_window->activateWindow();
    // Key steps are sent to the grid only once the window is active, or they could miss it.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestSystemCodePage::theLocaleChoosesCyrillic()
{
    // Fails first when the environment was not set up, so later failures are not read as the
    // editor's.
    QCOMPARE(qgetenv("LC_ALL"), QByteArray("ru_RU.UTF-8"));
    // The code page follows from the locale: a Russian locale gives 1251.
    QCOMPARE(CodePage::number(), 1251);
}

void TestSystemCodePage::opensShowsEditsAndSavesCyrillic()
{
    openFile(cyrillicFile);
    QCOMPARE(m_dialogs->errors(), QStringList());
    // In the grid, column 0 holds keys and column 1 texts, one row per entry.
    EntryGrid &grid = *m_window->Content;
    // The grid shows Cyrillic, not Western mojibake.
    QCOMPARE(grid.cellIndex(0, 0).data().toString(),
             QStringLiteral("\u041f\u0420\u0418\u0412\u0415\u0422"));
    // Row 1, column 1 is the second file line's text, after its key and the separating blank.
    QCOMPARE(grid.cellIndex(1, 1).data().toString(),
             QStringLiteral("\u0434\u043e \u0441\u0432\u0438\u0434\u0430\u043d\u0438\u044f"));

    // A new entry typed in Cyrillic: Ctrl+Down, Down adds a row.
    for (const QString &step :
         {QStringLiteral("Ctrl+Down"), QStringLiteral("Down"), QStringLiteral("Left"),
          QStringLiteral("type:\u0414\u0410"), QStringLiteral("Right"),
          QStringLiteral("type:\u0434\u0430\u00b7\u0434\u0430")})
        QVERIFY2(GridSteps::act(grid, step), qPrintable(step));
    // None of the typed letters raised an error; the expected table has a blank where the step
    // typed the middle dot.
    QCOMPARE(m_dialogs->errors(), QStringList());
    // entriesText writes each entry as key=text, joined by |; the new entry comes last.
    QCOMPARE(entriesText(m_window->table()),
             QStringLiteral("\u041f\u0420\u0418\u0412\u0415\u0422=\u043c\u0438\u0440|"
                            "\u041f\u043e\u043a\u0430=\u0434\u043e "
                            "\u0441\u0432\u0438\u0434\u0430\u043d\u0438\u044f|"
                            "\u0414\u0410=\u0434\u0430 \u0434\u0430"));

    // After the save the file holds the saved header, the original lines byte for byte, and the
    // new entry in 1251 bytes with CR LF.
    QVERIFY(m_window->ToolButton3Click());
    QCOMPARE(readFile(m_path), savedHeader + cyrillicFile + "\xc4\xc0 \xe4\xe0 \xe4\xe0\r\n");
}

void TestSystemCodePage::refusesALetterThePageCannotHold()
{
    openFile(cyrillicFile);
    EntryGrid &grid = *m_window->Content;
    // Moves to the end of the grid, then types a letter code page 1251 lacks.
    QVERIFY(GridSteps::act(grid, QStringLiteral("end")));
    QVERIFY(GridSteps::act(grid, QStringLiteral("type:\u03a3")));
    // The refusal names the character, its code point and the page by number and name.
    QCOMPARE(m_dialogs->errors(),
             QStringList{QStringLiteral("The character \"\u03a3\" (U+03A3) is not in code page "
                                        "1251 (Cyrillic), so an FXT file cannot hold it.")});
    // The first row's text is unchanged: the refused letter never reached the cell.
    QCOMPARE(grid.cellIndex(0, 1).data().toString(), QStringLiteral("\u043c\u0438\u0440"));
}

void TestSystemCodePage::keysAreUniqueIgnoringCyrillicCase()
{
    // ПРИВЕТ a, привет b
    openFile("\xcf\xd0\xc8\xc2\xc5\xd2 a\r\n\xef\xf0\xe8\xe2\xe5\xf2 b\r\n");
    QCOMPARE(m_dialogs->errors(),
             QStringList{QStringLiteral(
                 "A key with the name of \"\u043f\u0440\u0438\u0432\u0435\u0442\" already exists "
                 "(line 2; "
                 "first on line 1). That line was not read: the document is untitled, so that "
                 "a save cannot replace the file with the part read.")});
    // Only the first line's entry reached the table.
    QCOMPARE(entriesText(m_window->table()),
             QStringLiteral("\u041f\u0420\u0418\u0412\u0415\u0422=a"));
}

QTEST_MAIN(TestSystemCodePage)
#include "tst_systemcodepage.moc"
