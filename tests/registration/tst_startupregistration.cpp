#include "support/xdgsandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

namespace glossmere {

namespace {

// The processes whose program is the file at path, with their arguments.
QMap<pid_t, QStringList> processesOf(const QString &path)
{
    QMap<pid_t, QStringList> processes;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || QFile::symLinkTarget(u"/proc/"_qs + entry + u"/exe"_qs) != canonical)
            continue;
        QFile cmdline(u"/proc/"_qs + entry + u"/cmdline"_qs);
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray &argument : cmdline.readAll().split('\0'))
            arguments.append(QFile::decodeName(argument));
        arguments.removeLast();
        processes.insert(pid, arguments);
    }
    return processes;
}

// Sees a file being opened: a program that reads the file it is started
// with shows it in a window, which cannot be looked at from here.
class OpeningWatch
{
public:
    explicit OpeningWatch(const QString &path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 &&
            ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpeningWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpeningWatch(const OpeningWatch &) = delete;
    OpeningWatch &operator=(const OpeningWatch &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // Whether the file is opened within timeout milliseconds while process
    // runs.
    bool wait(const QProcess &process, int timeout) const
    {
        QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            pollfd event{m_fd, POLLIN, 0};
            if (::poll(&event, 1, 100) > 0)
                return true;
        }
        return false;
    }

private:
    int m_fd;
};

} // namespace

// The real program, started once from a folder with blanks, registers
// itself; a file manager's open then starts it with the file. Started from
// a shell, it opens the file its first argument names.
class TestStartupRegistration : public QObject
{
    Q_OBJECT

private slots:
    void theProgramRegistersItselfAndIsOpenedByGio();
    void theFirstArgumentIsTheFileToOpen_data();
    void theFirstArgumentIsTheFileToOpen();
};

void TestStartupRegistration::theProgramRegistersItselfAndIsOpenedByGio()
{
    for (const QString &tool :
         {u"gio"_qs, u"update-mime-database"_qs, u"update-desktop-database"_qs}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + u" is not installed (tools/test.sh installs it)"_qs));
    }
    XdgSandbox sandbox;
    sandbox.setVariable("QT_QPA_PLATFORM", u"offscreen"_qs);
    const QString program = sandbox.root() + u"/Glossmere 0.1/glossmere"_qs;
    QDir().mkpath(QFileInfo(program).absolutePath());
    QVERIFY(QFile::copy(QStringLiteral(GLOSSMERE_PROGRAM), program));
    QVERIFY(sandbox.makeDocument(u"My Mods/first mod.fxt"_qs));
    const QString document = sandbox.root() + u"/My Mods/first mod.fxt"_qs;

    QProcess first;
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox.configHome() + u"/mimeapps.list"_qs), 30000);
    first.kill();
    first.waitForFinished();
    QVERIFY(QFile(sandbox.desktopEntryPath()).open(QIODevice::ReadOnly));

    QCOMPARE(QProcess::execute(u"gio"_qs, {u"open"_qs, document}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!processesOf(program).isEmpty(), 30000);
    const QMap<pid_t, QStringList> opened = processesOf(program);
    for (const pid_t pid : opened.keys())
        ::kill(pid, SIGKILL);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QStringList({program, document}));
}

void TestStartupRegistration::theFirstArgumentIsTheFileToOpen_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QStringList>("arguments");
    // Qt's own options, which its application object takes out of the
    // arguments before the program sees them: here they are file names.
    QTest::newRow("-reverse") << QString() << QStringList{u"-reverse"_qs};
    QTest::newRow("-style x.fxt") << QString() << QStringList{u"-style"_qs, u"x.fxt"_qs};
    QTest::newRow("-platform xcb") << QString() << QStringList{u"-platform"_qs, u"xcb"_qs};
    // The registration writes files before the file is opened: under a
    // limit of 0 bytes each write fails, and the program goes on.
    QTest::newRow("a file-size limit of 0") << u"ulimit -f 0"_qs << QStringList{u"mod.fxt"_qs};
}

void TestStartupRegistration::theFirstArgumentIsTheFileToOpen()
{
    QFETCH(QString, setUp);
    QFETCH(QStringList, arguments);
    XdgSandbox sandbox;
    sandbox.setVariable("QT_QPA_PLATFORM", u"offscreen"_qs);
    const QString folder = sandbox.root() + u"/docs"_qs;
    QVERIFY(QDir().mkpath(folder));
    for (const QString &name : arguments)
        QVERIFY(sandbox.makeDocument(u"docs/"_qs + name));
    const OpeningWatch opening(folder + u'/' + arguments.first());
    QVERIFY(opening.isValid());

    QProcess program;
    program.setWorkingDirectory(folder);
    program.start(u"/bin/sh"_qs, QStringList{u"-c"_qs, setUp + u"\nexec \"$0\" \"$@\""_qs,
                                             QStringLiteral(GLOSSMERE_PROGRAM)} +
                                     arguments);
    QVERIFY(program.waitForStarted());
    const bool opened = opening.wait(program, 30000);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY2(opened, qPrintable(u"not opened; the program said: "_qs +
                                QString::fromLocal8Bit(program.readAllStandardError())));
    QVERIFY(running);
}

} // namespace glossmere

QTEST_GUILESS_MAIN(glossmere::TestStartupRegistration)
#include "tst_startupregistration.moc"
