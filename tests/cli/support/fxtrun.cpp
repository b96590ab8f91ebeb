/*
 * Runs the fxt program the build names, either directly through QProcess or through /bin/sh when
 * arguments must be raw bytes or need shell redirections, and gathers its exit code and both
 * output streams into an FxtRun. Both ways end in finish, which writes standard input, closes it
 * so fxt sees its end, and waits up to a minute. Fixtures owns a temporary folder that serves as
 * working directory, and readFile and writeFile move fixture bytes unchanged.
 */
#include "support/fxtrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace glossmere {

namespace {

const QString posixShell = QStringLiteral("/bin/sh");

// A word of a shell command that stands for bytes, whatever they are:
// printf's octal escapes inside a command substitution.
QByteArray shellWord(const QByteArray &bytes)
{
    // Each byte becomes a backslash and three octal digits, e.g. a (97) becomes \141, so the shell
    // interprets none of them and printf rebuilds each exactly.
    QByteArray format;
    for (char c : bytes)
        format +=
            '\\' + QByteArray::number(static_cast<unsigned char>(c), 8).rightJustified(3, '0');
    // The double quotes keep the substituted bytes one word even when they hold blanks.
    return "\"$(printf '" + format + "')\"";
}

FxtRun finish(QProcess &process, const QByteArray &input)
{
    FxtRun run;
    // A failed start leaves exitCode at -1 and puts the reason in err, which a failing comparison
    // then prints.
    if (!process.waitForStarted()) {
        run.err = "cannot start fxt: " + process.errorString().toUtf8();
        return run;
    }
    // Input is written whole and the channel closed, so fxt reading standard input reaches its end
    // instead of waiting.
    process.write(input);
    process.closeWriteChannel();
    // Waits at most 60 seconds; a timeout or a crash also leaves exitCode at -1 with the reason in
    // err.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        run.err = "fxt did not finish: " + process.errorString().toUtf8();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

FxtRun runFxt(const QString &folder, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The program path comes from the GLOSSMERE_FXT_BINARY macro; arguments go through QProcess as
    // QStrings.
    process.start(QStringLiteral(GLOSSMERE_FXT_BINARY), arguments);
    return finish(process, input);
}

bool hasPosixShell()
{
    return QFileInfo(posixShell).isExecutable();
}

FxtRun runFxtInShell(const QString &folder, const QByteArray &setUp,
                     const QList<QByteArray> &arguments, const QByteArray &redirections,
                     const QByteArray &input)
{
    if (!hasPosixShell())
        return {-1, {}, "no POSIX shell at " + posixShell.toUtf8()};
    // exec replaces the shell with fxt, so the exit code is fxt's own; the path is read from $FXT,
    // so it needs no quoting in the script.
    QByteArray script = setUp + "\nexec \"$FXT\"";
    for (const QByteArray &argument : arguments)
        script += ' ' + shellWord(argument);
    script += ' ' + redirections;
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment is kept, so a locale set for the test reaches fxt.
    environment.insert(QStringLiteral("FXT"), QStringLiteral(GLOSSMERE_FXT_BINARY));
    process.setProcessEnvironment(environment);
    process.start(posixShell, {QStringLiteral("-c"), QString::fromUtf8(script)});
    return finish(process, input);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the marker <missing>, which no empty file matches.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate drops earlier content; success needs every byte written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QString Fixtures::add(const QString &name, const QByteArray &content)
{
    const QString path = filePath(name);
    // A failed write only warns; the path is still returned, and the test fails on what fxt then
    // reports.
    if (!writeFile(path, content))
        qWarning() << "cannot write the fixture" << path;
    return path;
}

QStringList Fixtures::entries() const
{
    // Sorted by name, hidden entries included, the . and .. entries left out.
    return QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// QTest prints an FxtRun through this when a QCOMPARE on it fails; qstrdup gives the heap copy
// QTest expects to delete.
char *toString(const FxtRun &run)
{
    return qstrdup(QByteArray("exit " + QByteArray::number(run.exitCode) + "\nout:\n" + run.out +
                              "err:\n" + run.err)
                       .constData());
}

void addReaderCorpusRows()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(GLOSSMERE_READER_CORPUS));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    // A missing or empty corpus still yields one row, with an empty path, so the test skips
    // instead of running without data.
    if (names.isEmpty())
        QTest::newRow("no corpus") << QString();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

} // namespace glossmere
