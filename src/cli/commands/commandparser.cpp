/*
 * Runs one command's command line on QCommandLineParser. The constructor adds --help and
 * --code-page, and the command then adds its own options and arguments. parse takes them in a
 * fixed order: the options, then help, then the number of arguments, then the code page. Anything
 * it cannot take becomes a UsageError through fail. The help text's usage line is rewritten to
 * name fxt and the command.
 */
#include "commandparser.h"

#include "codepage.h"
#include "console.h"
#include "problems.h"

namespace glossmere {

// With pages 874, 1250 and 1251 this gives "874, 1250 or 1251"; takeLast needs at least one page.
QString CommandParser::codePageList()
{
    QStringList numbers;
    for (int number : CodePage::numbers())
        numbers.append(QString::number(number));
    const QString last = numbers.takeLast();
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// The help text shows the page that is selected when the parser is made.
CommandParser::CommandParser(const QString &command, const QString &syntax,
                             const QString &description)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")),
      m_codePage(QStringLiteral("code-page"),
                 QStringLiteral("The 8-bit code page of the FXT files: %1. The default is the "
                                "system's, as the editor's (now %2).")
                     .arg(codePageList())
                     .arg(CodePage::number()),
                 QStringLiteral("N")),
      m_command(command), m_syntax(syntax)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
    m_parser.addOption(m_codePage);
}

void CommandParser::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
}

void CommandParser::addArgument(const QString &name, const QString &description)
{
    m_parser.addPositionalArgument(name, description);
    // The names are kept in order so that checkCount can name the first argument missing.
    m_argumentNames.append(name);
}

void CommandParser::stopAtFirstArgument()
{
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

bool CommandParser::parse(const QStringList &arguments, int minimum, int maximum, Console &console)
{
    // Help is checked before the count, so "fxt diff --help" shows help rather than "Missing
    // OLD.". The code page is selected last, so a usage error leaves the selected page as it was.
    parseOptions(arguments);
    if (m_parser.isSet(m_help)) {
        console.out(helpText().toUtf8());
        return false;
    }
    checkCount(minimum, maximum);
    selectCodePage();
    return true;
}

void CommandParser::parseOptions(const QStringList &arguments)
{
    // QCommandLineParser takes the first word as the program's name, so one is put in front of the
    // command's words.
    if (!m_parser.parse(QStringList{QStringLiteral("fxt")} + arguments))
        fail(m_parser.errorText());
}

void CommandParser::selectCodePage() const
{
    if (!m_parser.isSet(m_codePage))
        return;
    bool isNumber = false;
    const int number = m_parser.value(m_codePage).toInt(&isNumber);
    // A value that is no number, or a page not supported, fails with the list of pages.
    if (!isNumber || !CodePage::isSupported(number))
        fail(QStringLiteral("Unknown code page \"%1\": %2.")
                 .arg(m_parser.value(m_codePage), codePageList()));
    CodePage::select(number);
}

QString CommandParser::helpText() const
{
    // QCommandLineParser's usage line names the program as it was started
    // and puts "[options]" right after it; fxt's names the command.
    QString text = m_parser.helpText();
    // Replacing the text up to the first line break replaces the usage line alone, e.g. with
    // "Usage: fxt check [options] FILE...".
    const qsizetype firstBreak = text.indexOf(u'\n');
    const QString command = m_command.isEmpty() ? QString() : u' ' + m_command;
    text.replace(0, firstBreak, QStringLiteral("Usage: fxt%1 %2").arg(command, m_syntax));
    if (!m_epilogue.isEmpty())
        text += u'\n' + m_epilogue;
    return text;
}

void CommandParser::fail(const QString &message) const
{
    throw UsageError(message, m_command);
}

void CommandParser::checkCount(int minimum, int maximum) const
{
    // With OLD and NEW added, a minimum of 2 and one argument given, count 1 names "NEW". A count
    // past the names falls back to the first one.
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minimum)
        fail(QStringLiteral("Missing %1.")
                 .arg(m_argumentNames.value(count, m_argumentNames.value(0))));
    // At a maximum of 2, the argument at index 2 is the third one, the first not taken.
    if (maximum >= 0 && count > maximum)
        fail(QStringLiteral("Unexpected argument \"%1\".")
                 .arg(m_parser.positionalArguments().at(maximum)));
}

} // namespace glossmere
