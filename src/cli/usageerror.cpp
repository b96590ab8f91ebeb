/*
 * Keeps the message and the command whose help to suggest, and gives the message to runtime_error
 * as UTF-8 for what().
 */
#include "usageerror.h"

namespace glossmere {

UsageError::UsageError(const QString &message, const QString &command)
    : std::runtime_error(message.toStdString()), m_message(message), m_command(command)
{
}

} // namespace glossmere
