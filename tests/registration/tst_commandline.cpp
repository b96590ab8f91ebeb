#include "commandline.h"
#include "commandlinecases.h"

#include <QTest>

namespace glossmere {

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void firstArgument_data();
    void firstArgument();
    void argumentsInTurn();
};

void TestCommandLine::firstArgument_data()
{
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QByteArray>("expected");
    for (const CommandLineCase &c : commandLineCases)
        QTest::newRow(c.name) << QByteArray(c.commandLine) << QByteArray(c.firstArgument);
}

void TestCommandLine::firstArgument()
{
    QFETCH(QByteArray, commandLine);
    QFETCH(QByteArray, expected);
    const std::string first = CommandLine::firstArgument(commandLine.toStdString());
    QCOMPARE(QByteArray::fromStdString(first), expected);
}

// Every argument, not only the first, is read by the same rule, and the
// program's own name is argument 0.
void TestCommandLine::argumentsInTurn()
{
    const std::string_view line = "\"C:\\a b\\g.exe\" one \"\" \"two three\" fo\"u\"r";
    const char *const expected[] = {"C:\\a b\\g.exe", "one", "two three", "four", "", ""};
    for (int i = 0; i < int(std::size(expected)); ++i)
        QCOMPARE(QByteArray::fromStdString(CommandLine::argument(line, i)),
                 QByteArray(expected[i]));
}

} // namespace glossmere

QTEST_APPLESS_MAIN(glossmere::TestCommandLine)
#include "tst_commandline.moc"
