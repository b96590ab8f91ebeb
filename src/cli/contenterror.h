#pragma once

#include "finding.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace glossmere {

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

private:
    QString m_input;
    QList<Finding> m_findings;
    QString m_outcome;
    int m_exitStatus;
};

} // namespace glossmere
