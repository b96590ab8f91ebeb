#pragma once

#include <QString>

#include <stdexcept>

namespace glossmere {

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
