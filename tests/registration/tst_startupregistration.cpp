#include "support/xdgsandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/types.h>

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

} // namespace

// The real program, started once from a folder with blanks, registers
// itself; a file manager's open then starts it with the file.
class TestStartupRegistration : public QObject
{
    Q_OBJECT

private slots:
    void theProgramRegistersItselfAndIsOpenedByGio();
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

} // namespace glossmere

QTEST_GUILESS_MAIN(glossmere::TestStartupRegistration)
#include "tst_startupregistration.moc"
