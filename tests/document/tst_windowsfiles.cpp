// The file handling of the document core with what only Windows has: a
// file that another program holds open or has locked, the names Windows
// keeps for its devices in every folder, and paths longer than MAX_PATH.
// A save that fails must leave the old file byte for byte and nothing
// beside it; a read and a save must say why in words the user can act on.
// Built for Windows only; run under Wine by tools/test-windows.sh.

#include "filebytes.h"
#include "filestatus.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "savedheader.h"
#include "support/entries.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

using namespace glossmere;

namespace {

const QByteArray oldContent =
    "# The file as it was before the save\r\nOLD1 kept\r\nOLD2 byte for byte\r\n";
const QString inUse = QStringLiteral("The file is being used by another program");

QString cannotOpen(const QString &path, const QString &systemText)
{
    return QStringLiteral("Cannot open file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), systemText);
}

QString cannotCreate(const QString &path, const QString &systemText)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(path), systemText);
}

QString reservedText(const QString &name)
{
    return QStringLiteral("\"%1\" is a name Windows reserves for a device").arg(name);
}

std::wstring wide(const QString &path)
{
    // Past MAX_PATH in the form the system takes at any length.
    const QString native = QDir::toNativeSeparators(path);
    return (native.size() >= MAX_PATH ? QStringLiteral("\\\\?\\") + native : native).toStdWString();
}

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const Entries newEntries = {{"NEW1", "saved"}, {"NEW2", "over the old"}};

// The table Save is given.
void fillNew(EntryTable &table)
{
    for (const Entry &entry : newEntries)
        table.append(entry.key, entry.text);
}

void saveNew(const QString &path)
{
    EntryTable table;
    fillNew(table);
    FxtWriter::write(table, path);
}

const QByteArray newContent = savedHeader + "NEW1 saved\r\nNEW2 over the old\r\n";

// How another program holds the file: opened with the sharing it grants,
// and with a part of it locked for its sole use where it says so.
class HeldFile
{
public:
    HeldFile(const QString &path, DWORD sharing, bool locked)
    {
        m_handle = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        OVERLAPPED start{};
        // The first bytes only: a lock on any part keeps others from it.
        m_held =
            !locked || ::LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                                    0, 16, 0, &start);
    }
    ~HeldFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool isHeld() const { return m_handle != INVALID_HANDLE_VALUE && m_held; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_held = false;
};

// A path of exactly length characters below base, ending in name: folders
// of at most 200 characters (a name may have 255) fill the rest.
QString pathOfLength(const QString &base, qsizetype length, const QString &name)
{
    QString folder = base;
    for (int n = 0;; ++n) {
        const qsizetype rest = length - folder.size() - 1 - name.size();
        if (rest <= 0)
            return rest == 0 ? folder + u'/' + name : QString();
        // A folder takes its name and a separator, and leaves room for the
        // next one's; a name ends in no blank or dot, which Windows drops.
        const qsizetype part = rest > 201 ? std::min<qsizetype>(200, rest - 3) : rest - 1;
        folder += u'/' + QStringLiteral("folder-%1-").arg(n).leftJustified(part, u'x', true);
    }
}

} // namespace

class TestWindowsFiles : public QObject
{
    Q_OBJECT

private slots:
    void fileInUseIsSaidSo_data();
    void fileInUseIsSaidSo();
    void deviceNamesAreRefused_data();
    void deviceNamesAreRefused();
    void pathsPastMaxPath_data();
    void pathsPastMaxPath();
};

void TestWindowsFiles::fileInUseIsSaidSo_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<uint>("sharing");
    QTest::addColumn<bool>("locked");

    const uint none = 0;
    const uint readWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const uint all = readWrite | FILE_SHARE_DELETE;
    QTest::newRow("open, held for its sole use") << "open" << none << false;
    QTest::newRow("open, locked in part") << "open" << all << true;
    // Replacing it: the rename at the end of the save is refused.
    QTest::newRow("save, held for its sole use") << "save" << none << false;
    QTest::newRow("save, held open for reading and writing") << "save" << readWrite << false;
    QTest::newRow("save, held open for everything") << "save" << all << false;
    QTest::newRow("save, locked in part") << "save" << readWrite << true;
    // With a second link the file is written over in place, opened for
    // writing first.
    QTest::newRow("save in place, held for its sole use") << "save in place" << none << false;
    QTest::newRow("save in place, locked in part") << "save in place" << all << true;
}

void TestWindowsFiles::fileInUseIsSaidSo()
{
    QFETCH(QString, action);
    QFETCH(uint, sharing);
    QFETCH(bool, locked);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.fxt"));
    QVERIFY(FileBytes::write(path, oldContent));
    QStringList entries{QStringLiteral("held.fxt")};
    if (action == QLatin1String("save in place")) {
        const QString link = dir.filePath(QStringLiteral("link.fxt"));
        if (!::CreateHardLinkW(wide(link).c_str(), wide(path).c_str(), nullptr))
            QSKIP("the file system has no hard links");
        entries.append(QStringLiteral("link.fxt"));
    }
    {
        const HeldFile held(path, sharing, locked);
        QVERIFY(held.isHeld());
        if (action == QLatin1String("open")) {
            EntryTable table;
            QCOMPARE(failureOf([&] { FxtReader::read(path, table); }), cannotOpen(path, inUse));
        } else {
            QCOMPARE(failureOf([&] { saveNew(path); }), cannotCreate(path, inUse));
        }
    }
    QCOMPARE(FileBytes::read(path), oldContent);
    QCOMPARE(entriesIn(dir.path()), entries);
    // Let go, the same file opens and saves.
    EntryTable table;
    FxtReader::read(path, table);
    saveNew(path);
    QCOMPARE(FileBytes::read(path), newContent);
}

void TestWindowsFiles::deviceNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reserved");

    for (const char *name : {"con.fxt", "NUL.FXT", "aux", "prn.txt", "Com1.fxt", "com9", "LPT1.fxt",
                             "lpt9.fxt.bak", "conin$.fxt", "CONOUT$"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // Blanks before the extension and dots or blanks at the end are dropped
    // by the system, which leaves the device's name.
    QTest::newRow("blank before the extension") << "con .fxt" << true;
    QTest::newRow("dot at the end") << "nul.fxt." << true;
    QTest::newRow("blanks at the end") << "aux.fxt  " << true;
    QTest::newRow("dots and blanks after the name") << "com1. .fxt" << true;
    // Windows takes Latin-1's superscripts for digits of a port.
    QTest::newRow("superscript one") << QStringLiteral("com\u00B9.fxt") << true;
    QTest::newRow("superscript three") << QStringLiteral("LPT\u00B3") << true;
    // Names that only look like a device's are files.
    for (const char *name :
         {"con1.fxt", "icon.fxt", "console.fxt", "com10.fxt", "com0.fxt", "lpt.fxt", "nul-list.fxt",
          "my con.fxt", "auxiliary", "prn_.fxt", "com1x.fxt"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    QTest::newRow("blank before the name") << " con.fxt" << false;
}

void TestWindowsFiles::deviceNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, reserved);

    QTemporaryDir dir;
    const QString path = dir.path() + u'/' + name;
    const QString saveFailure = failureOf([&] { saveNew(path); });
    EntryTable read;
    const QString openFailure = failureOf([&] { FxtReader::read(path, read); });
    if (reserved) {
        QCOMPARE(saveFailure, cannotCreate(path, reservedText(name)));
        QCOMPARE(openFailure, cannotOpen(path, reservedText(name)));
        // Nothing was made under that name, nor beside it.
        QCOMPARE(entriesIn(dir.path()), QStringList());
    } else {
        QCOMPARE(saveFailure, QString());
        QCOMPARE(openFailure, QString());
        QCOMPARE(entriesOf(read), newEntries);
        QCOMPARE(entriesIn(dir.path()), QStringList{name});
    }
}

void TestWindowsFiles::pathsPastMaxPath_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("way");

    // 259 is the longest path the plain form takes; the temporary file and
    // the copy beside such a file have longer names.
    for (const int length : {259, 260, 261, 400, 1000}) {
        for (const char *way : {"new", "replaced", "in place"})
            QTest::addRow("%d characters, %s", length, way) << length << QString::fromLatin1(way);
    }
}

void TestWindowsFiles::pathsPastMaxPath()
{
    QFETCH(int, length);
    QFETCH(QString, way);

    QTemporaryDir dir;
    const QString base = QDir::cleanPath(QDir(dir.path()).absolutePath());
    if (base.size() + 20 > length)
        QSKIP("the temporary folder's path is too long for this length");
    const QString path = pathOfLength(base, length, QStringLiteral("t.fxt"));
    QCOMPARE(int(QDir::toNativeSeparators(path).size()), length);
    const QString folder = QFileInfo(path).path();
    QVERIFY(QDir().mkpath(folder));
    QStringList entries{QStringLiteral("t.fxt")};
    if (way != QLatin1String("new"))
        QVERIFY(FileBytes::write(path, oldContent));
    if (way == QLatin1String("in place")) {
        QVERIFY(::CreateHardLinkW(wide(folder + QStringLiteral("/u.fxt")).c_str(),
                                  wide(path).c_str(), nullptr));
        entries.append(QStringLiteral("u.fxt"));
    }

    saveNew(path);
    QCOMPARE(FileBytes::read(path), newContent);
    QCOMPARE(entriesIn(folder), entries);
    if (way == QLatin1String("in place"))
        QCOMPARE(FileBytes::read(folder + QStringLiteral("/u.fxt")), newContent);
    EntryTable table;
    FxtReader::read(path, table);
    QCOMPARE(entriesOf(table), newEntries);
    // The editor tells an outside change by the file's identity.
    QVERIFY(FileStatus::identity(path));
}

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
