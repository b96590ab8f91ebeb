/*
 * Stores the error's parts; the outcome, converted to a standard string, also becomes the what()
 * text.
 */
#include "contenterror.h"

namespace glossmere {

ContentError::ContentError(const QString &input, const QList<Finding> &findings,
                           const QString &outcome, int exitStatus)
    : std::runtime_error(outcome.toStdString()), m_input(input), m_findings(findings),
      m_outcome(outcome), m_exitStatus(exitStatus)
{
}

} // namespace glossmere
