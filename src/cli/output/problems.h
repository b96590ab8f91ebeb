#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace glossmere {

// What fxt finds wrong and reports: the findings in an input, the error
// that stops a command over them, and the error of a command line it
// cannot run. They are kept together because Report is the one that turns
// each of them into messages and an exit status.

// A problem found in an input, at a line of it. An error keeps the input
// from being used (the editor cannot read the file whole, an entry cannot
// be imported); a warning tells what the editor or the game does
// differently from what the file seems to say. A note is no problem: it
// tells only what the editor's next save changes (the header it writes, a
// comment it drops), which every file not last saved by the editor has,
// so that a mod's own checks can pass on a file written by hand.
struct Finding
{
    enum Severity
    {
        Error,
        Warning,
        Note
    };

    qsizetype line = 0; // from 1; 0 for the input as a whole
    Severity severity = Error;
    QString message;

    // The errors every reader reports alike: a key used before (quotedKey
    // as DisplayText quotes it), and the NUL byte that ends the text.
    static Finding duplicateKey(qsizetype line, const QString &quotedKey, qsizetype firstLine);
    static Finding nulByte(qsizetype line);
};

// Problems in the content of an input that stop a command: an FXT file the
// editor cannot read whole, an import source with entries it refuses. It
// names the input, lists the findings and says what the command did not do
// because of them (outcome, such as "not rewritten"). The exit status is
// "problems found" unless the command says otherwise (a diff that cannot be
// made is trouble, not a difference).
class ContentError : public std::runtime_error
{
public:
    ContentError(const QString &input, const QList<Finding> &findings, const QString &outcome,
                 int exitStatus = 1);

    QString input() const { return m_input; }
    const QList<Finding> &findings() const { return m_findings; }
    QString outcome() const { return m_outcome; }
    int exitStatus() const { return m_exitStatus; }
    // What to do about the findings as a whole, said once after them
    // (another code page, say); empty for none.
    QString advice() const { return m_advice; }
    void setAdvice(const QString &advice) { m_advice = advice; }

private:
    QString m_input;
    QList<Finding> m_findings;
    QString m_outcome;
    QString m_advice;
    int m_exitStatus;
};

// A command line fxt cannot run: an unknown command or option, a missing
// or surplus argument. command names the command whose help would tell
// more; it is empty for the program as a whole.
class UsageError : public std::runtime_error
{
public:
    UsageError(const QString &message, const QString &command);

    QString message() const { return m_message; }
    QString command() const { return m_command; }

private:
    QString m_message;
    QString m_command;
};

} // namespace glossmere
