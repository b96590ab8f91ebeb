#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace glossmere {

class Console;

// The command line of one command ("fxt check [options] FILE..."), on
// QCommandLineParser: options, arguments, "--help", "--code-page" (every
// command reads and writes FXT files in one), and a UsageError for anything
// it cannot take.
class CommandParser
{
public:
    // command is the command's name, empty for the program as a whole;
    // syntax what follows it in the usage line.
    CommandParser(const QString &command, const QString &syntax, const QString &description);

    void addOption(const QCommandLineOption &option);
    void addArgument(const QString &name, const QString &description);
    // Text shown below the options and arguments.
    void setEpilogue(const QString &text) { m_epilogue = text; }
    // Takes the first word that is no option, and every word after it, as
    // arguments: the program's options come before a command, whose own
    // options and arguments follow it.
    void stopAtFirstArgument();

    // Parses arguments, the words after the command. Shows the help and
    // returns false when it is asked for; raises UsageError for an unknown
    // option, a missing value, or fewer than minimum or more than maximum
    // arguments (maximum -1: no limit).
    bool parse(const QStringList &arguments, int minimum, int maximum, Console &console);
    // The first step of parse: raises UsageError for an unknown option or a
    // missing value, and does nothing else.
    void parseOptions(const QStringList &arguments);
    // Raises UsageError for a --code-page that names no page; selects the
    // page it names.
    void selectCodePage() const;

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList arguments() const { return m_parser.positionalArguments(); }
    QString helpText() const;
    [[noreturn]] void fail(const QString &message) const;

    // The pages --code-page takes: "874, 1250, 1251, ... or 1258".
    static QString codePageList();

private:
    void checkCount(int minimum, int maximum) const;

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_codePage;
    QString m_command;
    QString m_syntax;
    QString m_epilogue;
    QStringList m_argumentNames;
};

} // namespace glossmere
