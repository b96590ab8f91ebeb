/*
 * Runs a step inside try and turns each kind of exception it throws into lines on standard error
 * plus a raised status. Findings and results go to the same console. The status only ever rises,
 * so the exit status is the worst one reported, whatever the order.
 */
#include "report.h"

#include "console.h"
#include "documenterror.h"
#include "problems.h"

#include <algorithm>
#include <exception>

namespace glossmere {

bool Report::run(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const UsageError &error) {
        // For example, a UsageError with the command "diff" ends in: Try "fxt diff --help" for
        // more information.
        const QString help = error.command().isEmpty()
                                 ? QStringLiteral("fxt --help")
                                 : QStringLiteral("fxt %1 --help").arg(error.command());
        m_console.errLine(
            QStringLiteral("fxt: %1\nTry \"%2\" for more information.").arg(error.message(), help));
        raise(Failure);
    } catch (const ContentError &error) {
        // Each finding that is not a note also raises the status to ProblemsFound; the raise after
        // the outcome line may lift it further.
        for (const Finding &f : error.findings())
            finding(error.input(), f);
        if (!error.advice().isEmpty())
            m_console.errLine(QStringLiteral("fxt: ") + error.advice());
        m_console.errLine(QStringLiteral("%1: %2").arg(error.input(), error.outcome()));
        // exitStatus is cast straight to Status: 1 (ProblemsFound) by default, or whatever the
        // command passed.
        raise(static_cast<Status>(error.exitStatus()));
    } catch (const DocumentError &error) {
        // The editor's message, and what the system said where the message
        // has no room for it ("Stream write error: No space left on device").
        failure(error.reason().isEmpty()
                    ? error.message()
                    : QStringLiteral("%1: %2").arg(error.message(), error.reason()));
    } catch (const std::exception &error) {
        failure(QString::fromLocal8Bit(error.what())); // out of memory, say
    }
    // Reached only after one of the handlers above has reported an exception.
    return false;
}

void Report::finding(const QString &input, const Finding &finding)
{
    const QString severity = finding.severity == Finding::Error     ? QStringLiteral("error")
                             : finding.severity == Finding::Warning ? QStringLiteral("warning")
                                                                    : QStringLiteral("note");
    const QString where = finding.line > 0
                              ? QStringLiteral("%1:%2").arg(input, QString::number(finding.line))
                              : input;
    m_console.errLine(QStringLiteral("%1: %2: %3").arg(where, severity, finding.message));
    if (finding.severity != Finding::Note)
        raise(ProblemsFound);
}

void Report::result(const QString &line)
{
    m_console.outLine(line);
}

void Report::failure(const QString &message)
{
    m_console.errLine(QStringLiteral("fxt: ") + message);
    raise(Failure);
}

void Report::interruptedSave(const QString &message)
{
    m_console.errLine(QStringLiteral("fxt: ") + message);
    raise(SaveInterrupted);
}

void Report::raise(Status status)
{
    // The enum values rise with severity, so max keeps the worst one: a Failure after
    // SaveInterrupted leaves 3.
    m_status = std::max(m_status, status);
}

} // namespace glossmere
