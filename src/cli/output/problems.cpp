/*
 * Builds the findings every reader shares, and the two error types, each of which passes its text
 * to std::runtime_error as UTF-8 so that what() gives it as well.
 */
#include "problems.h"

namespace glossmere {

Finding Finding::duplicateKey(qsizetype line, const QString &quotedKey, qsizetype firstLine)
{
    // firstLine is the line of the earlier entry whose key is equal ignoring case.
    return {line, Error,
            QStringLiteral("the key %1 is already used on line %2 (keys are unique ignoring case)")
                .arg(quotedKey, QString::number(firstLine))};
}

Finding Finding::nulByte(qsizetype line)
{
    return {line, Error, QStringLiteral("a NUL byte: the editor reads nothing after it")};
}

// The outcome becomes what(), and the advice stays empty until setAdvice is called.
ContentError::ContentError(const QString &input, const QList<Finding> &findings,
                           const QString &outcome, int exitStatus)
    : std::runtime_error(outcome.toStdString()), m_input(input), m_findings(findings),
      m_outcome(outcome), m_exitStatus(exitStatus)
{
}

UsageError::UsageError(const QString &message, const QString &command)
    : std::runtime_error(message.toStdString()), m_message(message), m_command(command)
{
}

} // namespace glossmere
