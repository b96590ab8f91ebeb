#pragma once

#include <QString>

#include <functional>

namespace glossmere {

class UserDialogs;

// The one place that reports failures to the user. Every command entered
// from the user interface runs through run(): a failure ends the command at
// the step where it happened and is shown in a message box; the program
// goes on.
class ErrorReport
{
public:
    explicit ErrorReport(UserDialogs &dialogs) : m_dialogs(dialogs) {}

    // Runs command; reports a failure it raises. Returns whether it ran
    // without one.
    bool run(const std::function<void()> &command);
    void report(const QString &message);

    // The message as the report shows it: with a full stop appended when its
    // last character sorts after "." (so "...)" and "..." get none).
    static QString textFor(const QString &message);

private:
    UserDialogs &m_dialogs;
};

} // namespace glossmere
