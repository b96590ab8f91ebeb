/*
 * Drives FileTypeRegistration::registerFileType inside an XdgSandbox and checks the outcome
 * through the desktop's own tools and through the files it leaves under the sandbox home. Helpers
 * run tools with a timeout, take a snapshot of every file below a folder, write shell scripts that
 * log each update-tool call before running the real tool, record a file's inode and modification
 * time so that rewrites show, and make a folder read-only. Each slot builds a fresh sandbox. It
 * may alter files, PATH or other variables, then registers once or more, and compares what gio and
 * xdg-mime answer, file bytes, file identities or the logged tool calls. REQUIRE_TOOLS skips a
 * slot when a tool it needs is not found.
 */
#include "filetyperegistration.h"
#include "support/xdgsandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glossmere {

namespace {

// runTool returns these defaults, exit code -1 and empty text, when the tool does not finish in
// time.
struct ToolOutput
{
    int exitCode = -1;
    QString text; // standard output, trimmed
};

// Standard input is the null device, so a tool that reads input gets end of file at once and
// cannot hang the test.
ToolOutput runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The limit is 60 s. A tool still running then is killed and reaped, and the default result
    // comes back.
    if (!process.waitForFinished(60 * 1000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash also gives -1, because exitCode carries meaning only after a normal exit.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// The start-up's call, with the program at programPath.
bool registerGlossmere(const QString &programPath, int iconIndex = 1)
{
    // This uses the same arguments as the program's start-up. failuresEndInFalse passes icon
    // indexes 2 and -1 to make the call fail.
    return FileTypeRegistration::registerFileType(
        QStringLiteral(".fxt"), QStringLiteral("Fake GXT File"), QStringLiteral("Glossmere"),
        programPath, QStringLiteral("%1"), iconIndex, QStringLiteral("Open"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as "<missing>", so it differs from an empty file and
    // shows plainly in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below folder, by path relative to it, with its content.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden is needed to take in the dot folders .local and .config under home, and the
    // files inside them.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to folder, so two snapshots of the same home compare key by key and
        // match the relative names the tests use.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

bool writeScript(const QString &path, const QByteArray &script)
{
    QFile file(path);
    // A short write counts as failure. Only the owner gets read, write and execute rights, which
    // is enough for the test process to run the script.
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size() &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stand-in for the update tool name in the folder tools: it adds a line
// "name arguments" to log and runs the real tool, so that the databases are
// made as the real one makes them.
bool makeRecordingTool(const QString &tools, const QString &name, const QString &real,
                       const QString &log)
{
    // The log and real-tool paths go in single quotes, so blanks in the sandbox path stay one
    // word. $* joins the arguments with blanks, so a call logs, for example, "update-mime-database
    // /h/.local/share/mime". exec hands the real tool's exit code back to the caller.
    const QByteArray script = "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> '" +
                              QFile::encodeName(log) + "'\nexec '" + QFile::encodeName(real) +
                              "' \"$@\"\n";
    return writeScript(tools + QLatin1Char('/') + name, script);
}

// The lines of the file at path; none when it is missing.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so a missing or empty log
    // gives an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The inode and modification time of the file at path: a file replaced
// through a rename gets another inode, one written in place another time.
QByteArray fileIdentity(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return "<missing>";
    // Seconds and nanoseconds are both kept, so two writes within one second still differ where
    // the file system records nanoseconds.
    return QByteArray::number(qulonglong(status.st_ino)) + ' ' +
           QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_mtim.tv_nsec));
}

// Sets the modification time of the file at path an hour back, as a start
// a while ago left it.
bool backdate(const QString &path)
{
    QFile file(path);
    // setFileTime needs an open file, and ReadWrite opens it without truncating the content.
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                            QFileDevice::FileModificationTime);
}

// Makes folder read-only, or writable again: for root, which writes into
// any folder, by the immutable flag (where the file system has it), else by
// its permissions.
bool setReadOnly(const QString &folder, bool readOnly, QString *problem)
{
    // Without root, the permission bits are enough. Read-only leaves the owner read and execute,
    // and writable adds write, while group and other bits are cleared either way.
    if (::geteuid() != 0) {
        const QFile::Permissions read = QFile::ReadOwner | QFile::ExeOwner;
        return QFile::setPermissions(folder, readOnly ? read : read | QFile::WriteOwner);
    }
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The current flags are read first, so only the immutable bit is changed.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    // errno here comes from whichever of open, FS_IOC_GETFLAGS or FS_IOC_SETFLAGS failed first.
    if (!done && problem)
        *problem = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    return done;
}

QString contentType(const QString &file)
{
    // gio info prints a labelled line, and the type is the text after "standard::content-type: ".
    // The result is empty when gio fails or the label is missing.
    return runTool(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                           QStringLiteral("standard::content-type"), file})
        .text.section(QStringLiteral("standard::content-type: "), 1)
        .trimmed();
}

QString xdgMimeDefault()
{
    // xdg-mime's answer, such as "glossmere.desktop", or empty when it has none or fails.
    return runTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                QStringLiteral("application/x-fxt")})
        .text;
}

// The default application GIO names for the type.
QString gioDefault()
{
    const QString text = runTool(QStringLiteral("gio"),
                                 {QStringLiteral("mime"), QStringLiteral("application/x-fxt")})
                             .text;
    // Only a first line starting with "Default application" names a default, which follows the
    // first ": ". Any other first line, such as when no default is set, gives an empty string.
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    return firstLine.startsWith(QStringLiteral("Default application"))
               ? firstLine.section(QStringLiteral(": "), 1).trimmed()
               : QString();
}

bool hasTools(const QStringList &tools, QString *missing)
{
    for (const QString &tool : tools) {
        // The search stops at the first tool not found on PATH, and *missing names that tool.
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            *missing = tool;
            return false;
        }
    }
    return true;
}

} // namespace

// QSKIP returns from the function it is expanded in, so the macro must be used in the test slot
// itself. do/while(false) makes it a single statement after an if.
#define REQUIRE_TOOLS(...)                                                                         \
    do {                                                                                           \
        QString missing;                                                                           \
        if (!hasTools({__VA_ARGS__}, &missing))                                                    \
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed (tools/test.sh "          \
                                                      "installs it)")));                           \
    } while (false)

class TestXdgRegistration : public QObject
{
    Q_OBJECT

private slots:
    void desktopKnowsTheTypeAndItsProgram_data();
    void desktopKnowsTheTypeAndItsProgram();
    void gioOpenStartsTheProgramWithTheFile_data();
    void gioOpenStartsTheProgramWithTheFile();
    void aMovedProgramTakesOverAndAnotherDefaultIsOverwritten();
    void startingAgainWritesTheSameFiles();
    void laterStartsRedoOnlyWhatChanged_data();
    void laterStartsRedoOnlyWhatChanged();
    void installedFilesMatchThePerUserOnes();
    void filesAreReplacedThroughARename();
    void baseDirectoriesDefault_data();
    void baseDirectoriesDefault();
    void unsafeProgramPathWritesNothing_data();
    void unsafeProgramPathWritesNothing();
    void failuresEndInFalse_data();
    void failuresEndInFalse();
};

// home is the folder name handed to XdgSandbox, and program is a path relative to the sandbox
// root.
void TestXdgRegistration::desktopKnowsTheTypeAndItsProgram_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << u"home"_qs << u"bin/glossmere"_qs;
    QTest::newRow("program folder with blanks") << u"home"_qs << u"My Programs/glossmere"_qs;
    QTest::newRow("home with blanks") << u"my home"_qs << u"bin/glossmere"_qs;
}

// After one start, the desktop's own tools say that a .fxt file is an FXT
// file and that Glossmere opens it. They read the compiled MIME database
// and the desktop database, so a skipped update step shows here.
void TestXdgRegistration::desktopKnowsTheTypeAndItsProgram()
{
    QFETCH(QString, home);
    QFETCH(QString, program);
    REQUIRE_TOOLS(u"gio"_qs, u"xdg-mime"_qs, u"update-mime-database"_qs,
                  u"update-desktop-database"_qs);
    XdgSandbox sandbox(home);
    QVERIFY(sandbox.makeProgram(program));
    QVERIFY(sandbox.makeDocument(u"docs/my mod.fxt"_qs));
    // The upper-case name checks that the extension matches regardless of case.
    QVERIFY(sandbox.makeDocument(u"docs/LOUD.FXT"_qs));

    QVERIFY(registerGlossmere(sandbox.root() + QLatin1Char('/') + program));

    QCOMPARE(contentType(sandbox.root() + u"/docs/my mod.fxt"_qs), u"application/x-fxt"_qs);
    QCOMPARE(contentType(sandbox.root() + u"/docs/LOUD.FXT"_qs), u"application/x-fxt"_qs);
    QCOMPARE(gioDefault(), u"glossmere.desktop"_qs);
    // xdg-mime's own reading of the default fails on a quoted program and
    // on a home with blanks; it then falls back to the desktop database.
    if (!home.contains(QLatin1Char(' ')))
        QCOMPARE(xdgMimeDefault(), u"glossmere.desktop"_qs);
    // Validation runs only where the validator is installed. It must exit with 0 and print
    // nothing, so warnings fail the test too.
    if (!QStandardPaths::findExecutable(u"desktop-file-validate"_qs).isEmpty()) {
        const ToolOutput validation =
            runTool(u"desktop-file-validate"_qs, {sandbox.desktopEntryPath()});
        QVERIFY2(validation.exitCode == 0 && validation.text.isEmpty(),
                 qPrintable(validation.text));
    }
}

void TestXdgRegistration::gioOpenStartsTheProgramWithTheFile_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("document");
    const auto row = [](const char *name, const QString &program, const QString &document) {
        QTest::newRow(name) << program << document;
    };
    row("plain", u"bin/glossmere"_qs, u"mod.fxt"_qs);
    row("blanks in both", u"My Programs/Glossmere 0.1/glossmere"_qs, u"My Mods/my mod.fxt"_qs);
    row("quote, backtick, dollar, backslash", u"a\"b`c$HOME\\d/glossmere"_qs,
        u"a\"b`c$HOME\\d.fxt"_qs);
    row("shell characters", u"it's;a&b|c<d>e*f?g#h(i)~j/glossmere"_qs, u"x;y&z|(w).fxt"_qs);
    row("backslash before a quote", u"a\\\"/glossmere"_qs, u"b\\\".fxt"_qs);
    // The file's leading blank and dash must reach the program as part of a path, not as an
    // option.
    row("leading blank and dash in the file", u"bin/glossmere"_qs, u" -x.fxt"_qs);
    row("non-ASCII", u"Программы/glossmère"_qs, u"Моды/mod é.fxt"_qs);
}

// What a file manager's open does: GIO finds the default application for
// the file's type and starts its Exec line; the program gets the file's
// path as its first and only argument.
void TestXdgRegistration::gioOpenStartsTheProgramWithTheFile()
{
    QFETCH(QString, program);
    QFETCH(QString, document);
    REQUIRE_TOOLS(u"gio"_qs, u"update-mime-database"_qs, u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(program));
    QVERIFY(sandbox.makeDocument(document));
    const QString programPath = sandbox.root() + QLatin1Char('/') + program;
    const QString documentPath = sandbox.root() + QLatin1Char('/') + document;
    QVERIFY(registerGlossmere(programPath));

    // gio open returns without waiting for the program, which is why the arguments are polled
    // below.
    QCOMPARE(runTool(u"gio"_qs, {u"open"_qs, documentPath}).exitCode, 0);
    // Polls for up to 30 s until the launched program has left its arguments.
    QTRY_VERIFY_WITH_TIMEOUT(!sandbox.launchedArguments().isEmpty(), 30000);
    // The program gets its own path followed by the document path, both exact, with nothing else.
    QCOMPARE(sandbox.launchedArguments(), QStringList({programPath, documentPath}));
}

// The registration follows the program that runs, and takes the type over
// from another program the user had as its default.
void TestXdgRegistration::aMovedProgramTakesOverAndAnotherDefaultIsOverwritten()
{
    REQUIRE_TOOLS(u"gio"_qs, u"xdg-mime"_qs, u"update-mime-database"_qs,
                  u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"old/glossmere"_qs));
    QVERIFY(sandbox.makeProgram(u"new/glossmere"_qs));
    QVERIFY(sandbox.makeProgram(u"other/editor"_qs));
    QVERIFY(sandbox.makeDocument(u"mod.fxt"_qs));
    QDir().mkpath(sandbox.dataHome() + u"/applications"_qs);
    QFile other(sandbox.dataHome() + u"/applications/other.desktop"_qs);
    QVERIFY(other.open(QIODevice::WriteOnly));
    // Exec points at other/editor, so other.desktop is a valid entry for GIO to choose.
    other.write("[Desktop Entry]\nType=Application\nName=Other\nExec=" +
                QFile::encodeName(sandbox.root()) + "/other/editor %f\n");
    other.close();
    QDir().mkpath(sandbox.configHome());
    QFile mimeApps(sandbox.configHome() + u"/mimeapps.list"_qs);
    QVERIFY(mimeApps.open(QIODevice::WriteOnly));
    // other.desktop is set as the existing default that the registration must overwrite.
    mimeApps.write("[Default Applications]\napplication/x-fxt=other.desktop\n");
    mimeApps.close();

    QVERIFY(registerGlossmere(sandbox.root() + u"/old/glossmere"_qs));
    // The second registration gives the new path, which must replace the old one in the desktop
    // entry.
    QVERIFY(registerGlossmere(sandbox.root() + u"/new/glossmere"_qs));

    QCOMPARE(gioDefault(), u"glossmere.desktop"_qs);
    QCOMPARE(xdgMimeDefault(), u"glossmere.desktop"_qs);
    QCOMPARE(runTool(u"gio"_qs, {u"open"_qs, sandbox.root() + u"/mod.fxt"_qs}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!sandbox.launchedArguments().isEmpty(), 30000);
    // Argument 0 shows which copy GIO started, and it must be the one in new/.
    QCOMPARE(sandbox.launchedArguments().value(0), sandbox.root() + u"/new/glossmere"_qs);
}

// Two registrations in a row leave exactly the same set of files with the same bytes, and the
// icons they write are the ones held in the Qt resources.
void TestXdgRegistration::startingAgainWritesTheSameFiles()
{
    REQUIRE_TOOLS(u"update-mime-database"_qs, u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"bin/glossmere"_qs));
    QVERIFY(registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs));
    const QMap<QString, QByteArray> first = filesBelow(sandbox.home());
    QVERIFY(registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs));
    const QMap<QString, QByteArray> second = filesBelow(sandbox.home());

    // The names are compared first, then each file's content, with the name printed in a failed
    // check.
    QCOMPARE(second.keys(), first.keys());
    for (const QString &name : first.keys())
        QVERIFY2(second.value(name) == first.value(name), qPrintable(name));
    // Read through the Qt resource system, so the test must be built with those icons, or both
    // sides would read differently.
    QCOMPARE(first.value(u".local/share/icons/hicolor/48x48/mimetypes/application-x-fxt.png"_qs),
             readFile(u":/icons/document-icon.png"_qs));
    QCOMPARE(first.value(u".local/share/icons/hicolor/48x48/apps/glossmere.png"_qs),
             readFile(u":/icons/app-icon.png"_qs));
}

void TestXdgRegistration::laterStartsRedoOnlyWhatChanged_data()
{
    // change picks the step done between the two starts. rewritten lists the home-relative files
    // whose identity must change, and toolsRun lists the update tools whose calls the log must
    // hold, in order.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QStringList>("rewritten");
    QTest::addColumn<QStringList>("toolsRun");
    const QString package = u".local/share/mime/packages/glossmere-fxt.xml"_qs;
    const QString documentIcon =
        u".local/share/icons/hicolor/48x48/mimetypes/application-x-fxt.png"_qs;
    const QString entry = u".local/share/applications/glossmere.desktop"_qs;
    const QString mimeApps = u".config/mimeapps.list"_qs;
    const QString mimeTool = u"update-mime-database"_qs;
    const QString desktopTool = u"update-desktop-database"_qs;
    const QString type = u"Fake GXT File"_qs;
    const QString renamed = u"Renamed Type"_qs;
    const auto row = [](const char *name, const QString &change, const QString &program,
                        const QString &typeName, const QStringList &rewritten,
                        const QStringList &toolsRun) {
        QTest::newRow(name) << change << program << typeName << rewritten << toolsRun;
    };
    row("nothing changed", u"none"_qs, u"old"_qs, type, {}, {});
    // Only the program's path differs, so only the desktop entry is rewritten and only
    // update-desktop-database runs.
    row("program moved", u"none"_qs, u"new"_qs, type, {entry}, {desktopTool});
    // Only the type name differs, so only the MIME package is rewritten and only
    // update-mime-database runs.
    row("type renamed", u"none"_qs, u"old"_qs, renamed, {package}, {mimeTool});
    // The mimeapps.list entry is rewritten, and no update tool runs.
    row("another program made the default", u"other default"_qs, u"old"_qs, type, {mimeApps}, {});
    row("document icon replaced", u"icon replaced"_qs, u"old"_qs, type, {documentIcon}, {});
    // A removed cache makes the tool run again, but no registration file changes.
    row("MIME database removed", u"no mime.cache"_qs, u"old"_qs, type, {}, {mimeTool});
    row("desktop database removed", u"no mimeinfo.cache"_qs, u"old"_qs, type, {}, {desktopTool});
    // The failing start already wrote the renamed package, so the start looked at rewrites
    // nothing. mime.cache was backdated before that start, so it is older than the package, and
    // the tool must run.
    row("update-mime-database failed at the last start", u"update-mime-database fails"_qs,
        u"old"_qs, renamed, {}, {mimeTool});
    // As in the row above, but the failing start lacked the desktop tool after writing the entry
    // for new/.
    row("update-desktop-database missing at the last start", u"no update-desktop-database"_qs,
        u"new"_qs, type, {}, {desktopTool});
}

// Every start registers anew. One that finds the registration in place
// writes no file and starts no update tool; one that finds a part of it
// changed or out of date redoes that part alone. A first start registers
// the program in old/ as "Fake GXT File"; then the change; then the start
// looked at, with the row's program folder and type name. Stand-ins for the
// update tools note their calls and run the real ones.
void TestXdgRegistration::laterStartsRedoOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(QString, program);
    QFETCH(QString, typeName);
    QFETCH(QStringList, rewritten);
    QFETCH(QStringList, toolsRun);
    const QString mimeTool = u"update-mime-database"_qs;
    const QString desktopTool = u"update-desktop-database"_qs;
    REQUIRE_TOOLS(mimeTool, desktopTool);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"old/glossmere"_qs));
    QVERIFY(sandbox.makeProgram(u"new/glossmere"_qs));
    const QString tools = sandbox.root() + u"/tools"_qs;
    const QString log = sandbox.root() + u"/tools.log"_qs;
    QDir().mkpath(tools);
    const QString realMimeTool = QStandardPaths::findExecutable(mimeTool);
    const QString realDesktopTool = QStandardPaths::findExecutable(desktopTool);
    QVERIFY(makeRecordingTool(tools, mimeTool, realMimeTool, log));
    QVERIFY(makeRecordingTool(tools, desktopTool, realDesktopTool, log));
    // PATH is set to the folder of recording scripts alone, so every update-tool call the
    // registration makes is logged.
    sandbox.setVariable("PATH", tools);
    const auto start = [&](const QString &folder, const QString &type) {
        return FileTypeRegistration::registerFileType(
            u".fxt"_qs, type, u"Glossmere"_qs,
            sandbox.root() + QLatin1Char('/') + folder + u"/glossmere"_qs, u"%1"_qs, 1, u"Open"_qs);
    };
    // The first start sets up the state that every row then changes.
    QVERIFY(start(u"old"_qs, u"Fake GXT File"_qs));

    const QString mimeCache = sandbox.dataHome() + u"/mime/mime.cache"_qs;
    const QString desktopCache = sandbox.dataHome() + u"/applications/mimeinfo.cache"_qs;
    const auto overwrite = [&](const QString &file, const QByteArray &content) {
        QFile target(sandbox.home() + QLatin1Char('/') + file);
        return target.open(QIODevice::WriteOnly) && target.write(content) == content.size();
    };
    if (change == u"other default"_qs) {
        QVERIFY(overwrite(u".config/mimeapps.list"_qs,
                          "[Default Applications]\napplication/x-fxt=other.desktop\n"));
    } else if (change == u"icon replaced"_qs) {
        QVERIFY(overwrite(u".local/share/icons/hicolor/48x48/mimetypes/application-x-fxt.png"_qs,
                          "not the icon"));
    } else if (change == u"no mime.cache"_qs) {
        QVERIFY(QFile::remove(mimeCache));
    } else if (change == u"no mimeinfo.cache"_qs) {
        QVERIFY(QFile::remove(desktopCache));
    } else if (change == u"update-mime-database fails"_qs) {
        QVERIFY(backdate(mimeCache));
        QVERIFY(writeScript(tools + QLatin1Char('/') + mimeTool, "#!/bin/sh\nexit 1\n"));
        // The failing start uses the row's program and type. Afterwards the recording script is
        // put back, so that the start looked at finds a working tool.
        QVERIFY(!start(program, typeName));
        QVERIFY(makeRecordingTool(tools, mimeTool, realMimeTool, log));
    } else if (change == u"no update-desktop-database"_qs) {
        QVERIFY(backdate(desktopCache));
        // With the script removed, no update-desktop-database is on PATH for this start.
        QVERIFY(QFile::remove(tools + QLatin1Char('/') + desktopTool));
        QVERIFY(!start(program, typeName));
        QVERIFY(makeRecordingTool(tools, desktopTool, realDesktopTool, log));
    }
    const QStringList files = {
        u".local/share/mime/packages/glossmere-fxt.xml"_qs,
        u".local/share/icons/hicolor/48x48/mimetypes/application-x-fxt.png"_qs,
        u".local/share/icons/hicolor/48x48/apps/glossmere.png"_qs,
        u".local/share/applications/glossmere.desktop"_qs, u".config/mimeapps.list"_qs};
    // Identities are taken after the change, so only the start looked at can alter them.
    QMap<QString, QByteArray> identities;
    for (const QString &file : files)
        identities.insert(file, fileIdentity(sandbox.home() + QLatin1Char('/') + file));
    // With the log removed, it holds only the next start's calls. An empty toolsRun then matches
    // the empty list that a missing log gives.
    QFile::remove(log);

    QVERIFY(start(program, typeName));

    QStringList changed;
    for (const QString &file : files) {
        // changed keeps the order of files, so each row lists its rewritten files in that same
        // order.
        if (fileIdentity(sandbox.home() + QLatin1Char('/') + file) != identities.value(file))
            changed.append(file);
    }
    QCOMPARE(changed, rewritten);
    QStringList calls;
    for (const QString &tool : toolsRun)
        calls.append(tool + QLatin1Char(' ') + sandbox.dataHome() +
                     (tool == mimeTool ? u"/mime"_qs : u"/applications"_qs));
    QCOMPARE(linesOf(log), calls);
}

// The per-user files and the installed ones (resources/) describe the same
// type and program; only the program's path differs.
void TestXdgRegistration::installedFilesMatchThePerUserOnes()
{
    REQUIRE_TOOLS(u"update-mime-database"_qs, u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"bin/glossmere"_qs));
    QVERIFY(registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs));

    // GLOSSMERE_RESOURCES is a path given to the build, pointing at the folder of installed files.
    const QString installed = QStringLiteral(GLOSSMERE_RESOURCES);
    QCOMPARE(readFile(sandbox.dataHome() + u"/mime/packages/glossmere-fxt.xml"_qs),
             readFile(installed + u"/glossmere-fxt.xml"_qs));
    QByteArray entry = readFile(sandbox.desktopEntryPath());
    // The per-user Exec carries the absolute program path. Swapping it for the bare name leaves
    // the rest of the entry to match the installed one byte for byte.
    entry.replace("Exec=" + QFile::encodeName(sandbox.root()) + "/bin/glossmere %f",
                  "Exec=glossmere %f");
    QCOMPARE(entry, readFile(installed + u"/glossmere.desktop"_qs));
}

// Each file is written beside its place and renamed over it: a file that
// was there keeps its old content under another link, and no temporary
// file is left behind.
void TestXdgRegistration::filesAreReplacedThroughARename()
{
    REQUIRE_TOOLS(u"update-mime-database"_qs, u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"bin/glossmere"_qs));
    const QStringList files = {sandbox.desktopEntryPath(),
                               sandbox.configHome() + u"/mimeapps.list"_qs,
                               sandbox.dataHome() + u"/mime/packages/glossmere-fxt.xml"_qs};
    for (const QString &file : files) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("# old\n");
        old.close();
        // The hard link keeps the old inode reachable. If a file were written in place, the link
        // would show the new content too.
        QCOMPARE(::link(QFile::encodeName(file), QFile::encodeName(file + u".link"_qs)), 0);
    }

    QVERIFY(registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs));

    for (const QString &file : files) {
        // The old bytes are still there through the link, so the file was replaced by a new inode.
        QCOMPARE(readFile(file + u".link"_qs), QByteArray("# old\n"));
        QVERIFY(readFile(file) != "# old\n");
        const QStringList beside = QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files);
        // The filter matches every name containing the file's name, so a temporary file left next
        // to it would raise the count above 2.
        QCOMPARE(beside.filter(QFileInfo(file).fileName()).size(), 2); // the file and its link
    }
}

void TestXdgRegistration::baseDirectoriesDefault_data()
{
    QTest::addColumn<bool>("dataHomeSet");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("expectedDataHome");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("expectedConfigHome");
    // When the variables are unset, the folders fall back to .local/share and .config under home.
    QTest::newRow("unset") << false << QString() << u".local/share"_qs << QString()
                           << u".config"_qs;
    QTest::newRow("empty") << true << QString() << u".local/share"_qs << QString() << u".config"_qs;
    // Relative values are ignored as if the variables were unset.
    QTest::newRow("relative paths are ignored")
        << true << u"data"_qs << u".local/share"_qs << u"config"_qs << u".config"_qs;
    // Absolute values are used. The expected folders are relative to home because inside() puts
    // absolute paths below it.
    QTest::newRow("absolute paths are taken")
        << true << u"/data"_qs << u"data"_qs << u"/config"_qs << u"config"_qs;
}

// The freedesktop.org base directories (XDG_DATA_HOME and the like), made when
// missing. Absolute paths in the table are taken inside the sandbox.
void TestXdgRegistration::baseDirectoriesDefault()
{
    QFETCH(bool, dataHomeSet);
    QFETCH(QString, dataHome);
    QFETCH(QString, expectedDataHome);
    QFETCH(QString, configHome);
    QFETCH(QString, expectedConfigHome);
    REQUIRE_TOOLS(u"update-mime-database"_qs, u"update-desktop-database"_qs);
    XdgSandbox sandbox;
    const auto inside = [&](const QString &path) {
        // "/data" becomes home plus "/data", while a relative value passes through unchanged.
        return path.startsWith(QLatin1Char('/')) ? sandbox.home() + path : path;
    };
    if (dataHomeSet) {
        sandbox.setVariable("XDG_DATA_HOME", inside(dataHome));
        sandbox.setVariable("XDG_CONFIG_HOME", inside(configHome));
    } else {
        sandbox.unsetVariable("XDG_DATA_HOME");
        sandbox.unsetVariable("XDG_CONFIG_HOME");
    }
    QVERIFY(sandbox.makeProgram(u"bin/glossmere"_qs));

    QVERIFY(registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs));

    const QString data = sandbox.home() + QLatin1Char('/') + expectedDataHome;
    const QString config = sandbox.home() + QLatin1Char('/') + expectedConfigHome;
    QVERIFY(QFile::exists(data + u"/applications/glossmere.desktop"_qs));
    QVERIFY(QFile::exists(data + u"/mime/packages/glossmere-fxt.xml"_qs));
    QVERIFY(QFile::exists(data + u"/mime/mime.cache"_qs));
    QVERIFY(QFile::exists(config + u"/mimeapps.list"_qs));
    // Folders it makes are the user's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Every folder checked must have no group or other permission bits.
    for (const QString &folder : {data, data + u"/applications"_qs, config})
        QCOMPARE(QFile::permissions(folder) & others, QFile::Permissions());
}

void TestXdgRegistration::unsafeProgramPathWritesNothing_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("percent sign") << u"100%/glossmere"_qs;
    QTest::newRow("field code") << u"%f/glossmere"_qs;
    // A newline followed by "Exec=" could add a line of its own to the desktop entry.
    QTest::newRow("newline") << u"a\nExec=evil/glossmere"_qs;
    QTest::newRow("tab") << u"a\tb/glossmere"_qs;
    QTest::newRow("relative path") << u"../bin/glossmere"_qs;
    QTest::newRow("empty") << QString();
}

// A program path whose Exec line could not be started safely is refused
// before anything is written.
void TestXdgRegistration::unsafeProgramPathWritesNothing()
{
    QFETCH(QString, program);
    XdgSandbox sandbox;
    // Relative and empty paths are passed as they are, and the other rows are made absolute below
    // the sandbox root.
    const QString path = program.startsWith(u".."_qs) || program.isEmpty()
                             ? program
                             : sandbox.root() + QLatin1Char('/') + program;
    if (!program.isEmpty())
        QVERIFY(sandbox.makeProgram(program));

    QVERIFY(!registerGlossmere(path));

    // Not one file may exist under home afterwards.
    QCOMPARE(filesBelow(sandbox.home()).keys(), QStringList());
}

void TestXdgRegistration::failuresEndInFalse_data()
{
    // written lists which of the desktop entry and the MIME package exist after the failure, in
    // the order the test checks them.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("written");
    const QString entry = u".local/share/applications/glossmere.desktop"_qs;
    const QString xml = u".local/share/mime/packages/glossmere-fxt.xml"_qs;
    QTest::newRow("data home is a file") << u"data home is a file"_qs << QStringList();
    // The entry and the package are expected to be written before mimeapps.list.
    QTest::newRow("config home is a file")
        << u"config home is a file"_qs << QStringList{entry, xml};
    QTest::newRow("read-only home") << u"read-only home"_qs << QStringList();
    // The package is written and the MIME update fails before the desktop entry is written.
    QTest::newRow("update-mime-database missing")
        << u"no update-mime-database"_qs << QStringList{xml};
    // Both files are written before the desktop database update fails.
    QTest::newRow("update-desktop-database missing")
        << u"no update-desktop-database"_qs << QStringList{entry, xml};
    QTest::newRow("update-mime-database fails")
        << u"update-mime-database fails"_qs << QStringList{xml};
    QTest::newRow("no home") << u"no home"_qs << QStringList();
    // A bad icon index is expected to stop the call before any file is written.
    QTest::newRow("no icon of that index") << u"icon index 2"_qs << QStringList();
    QTest::newRow("negative icon index") << u"icon index -1"_qs << QStringList();
}

// Each failure ends the registration with false at that step, quietly;
// the files of the steps before it stay.
void TestXdgRegistration::failuresEndInFalse()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, written);
    XdgSandbox sandbox;
    QVERIFY(sandbox.makeProgram(u"bin/glossmere"_qs));
    const QString tools = sandbox.root() + u"/tools"_qs;
    QDir().mkpath(tools);
    const auto linkTool = [&](const QString &name) {
        // Symlinks to the real tools, looked up on the test's own PATH before it is replaced, let
        // a row remove one tool.
        QFile::link(QStandardPaths::findExecutable(name), tools + QLatin1Char('/') + name);
    };
    linkTool(u"update-mime-database"_qs);
    linkTool(u"update-desktop-database"_qs);
    sandbox.setVariable("PATH", tools);
    int iconIndex = 1;

    if (failure == u"data home is a file"_qs || failure == u"config home is a file"_qs) {
        const QString path =
            failure.startsWith(u"data"_qs) ? sandbox.dataHome() : sandbox.configHome();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Opening for writing creates an empty file where the folder should be.
        QFile blocker(path);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (failure == u"read-only home"_qs) {
        QString problem;
        // Where the flag or the permissions cannot be set, the row is skipped rather than failed.
        if (!setReadOnly(sandbox.home(), true, &problem))
            QSKIP(qPrintable(u"cannot make the home read-only: "_qs + problem));
    } else if (failure.startsWith(u"no update"_qs)) {
        // mid(3) drops "no ", which leaves the tool's name.
        QVERIFY(QFile::remove(tools + QLatin1Char('/') + failure.mid(3)));
    } else if (failure == u"update-mime-database fails"_qs) {
        const QString fake = tools + u"/update-mime-database"_qs;
        // The symlink is removed first, or the write would go through it into the real tool.
        QVERIFY(QFile::remove(fake));
        QVERIFY(writeScript(fake, "#!/bin/sh\nexit 1\n"));
    } else if (failure == u"no home"_qs) {
        sandbox.unsetVariable("HOME");
        sandbox.unsetVariable("XDG_DATA_HOME");
        sandbox.unsetVariable("XDG_CONFIG_HOME");
    } else if (failure.startsWith(u"icon index"_qs)) {
        // Field 2 of "icon index 2" is "2", and of "icon index -1" it is "-1".
        iconIndex = failure.section(QLatin1Char(' '), 2).toInt();
    }

    const bool registered = registerGlossmere(sandbox.root() + u"/bin/glossmere"_qs, iconIndex);
    // The home is made writable again before any check, so a failed check cannot leave it
    // read-only or immutable.
    if (failure == u"read-only home"_qs)
        setReadOnly(sandbox.home(), false, nullptr);
    QVERIFY(!registered);
    QStringList present;
    for (const QString &file : {u".local/share/applications/glossmere.desktop"_qs,
                                u".local/share/mime/packages/glossmere-fxt.xml"_qs}) {
        if (QFile::exists(sandbox.home() + QLatin1Char('/') + file))
            present.append(file);
    }
    QCOMPARE(present, written);
}

} // namespace glossmere

QTEST_GUILESS_MAIN(glossmere::TestXdgRegistration)
#include "tst_xdgregistration.moc"
