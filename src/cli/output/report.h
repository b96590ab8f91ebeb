#pragma once

#include "problems.h"

#include <QString>

#include <functional>

namespace glossmere {

class Console;

// The one place that tells the user how a command went: results on
// standard output, problems on standard error as "FILE:LINE: severity:
// message", and the exit status (0 success, 1 problems found, 2 a usage or
// I/O error, 3 a save of a file was interrupted and its old content is
// kept; the worst one seen wins). A note is shown among the problems
// but is none: it leaves the exit status as it is.
class Report
{
public:
    enum Status
    {
        Success = 0,
        ProblemsFound = 1,
        Failure = 2,
        // A save of a file ended before it was done: the file may be
        // neither old nor new, which a script must hear of above all.
        SaveInterrupted = 3
    };

    explicit Report(Console &console) : m_console(console) {}

    // Runs step and reports the UsageError, ContentError, DocumentError or
    // other exception it raises. Returns whether it ran without one.
    bool run(const std::function<void()> &step);

    void finding(const QString &input, const Finding &finding);
    // A line of the results.
    void result(const QString &line);
    // Raises the status to "problems found" (the files differ, a file would
    // be rewritten).
    void problemsFound() { raise(ProblemsFound); }
    void failure(const QString &message);
    // What InterruptedSave::message() says of a file.
    void interruptedSave(const QString &message);

    int status() const { return m_status; }
    Console &console() { return m_console; }

private:
    void raise(Status status);

    Console &m_console;
    Status m_status = Success;
};

} // namespace glossmere
