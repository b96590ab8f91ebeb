#pragma once

#include "entrytable.h"
#include "keypositions.h"
#include "problems.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>

namespace glossmere {

// Takes the entries an import source holds into an entry table. It
// refuses, with the line they were read from, an entry a saved file could
// not give back as it is (EntryRules::entryProblem: a key with "=" or
// blanks, an empty key, a text ending in a blank, a character the 8-bit
// code page cannot hold, ...) and a key used before, ignoring case. The
// readers of the formats add the problems of the source's syntax.
class EntryImporter
{
public:
    void add(qsizetype line, const QString &key, const QString &text);
    void addFinding(const Finding &finding) { m_findings.append(finding); }

    // Every problem, in line order.
    QList<Finding> findings() const;
    // How many of the entries refused hold a character the code page
    // cannot hold, whatever else they were refused for.
    qsizetype unencodableCount() const { return m_unencodable; }
    const EntryTable &table() const { return m_table; }

private:
    bool acceptable(qsizetype line, const QString &key, const QString &text);
    bool isUnique(qsizetype line, const QString &key, const QByteArray &bytes);
    void refuse(qsizetype line, const QString &message);

    EntryTable m_table;
    std::deque<QByteArray> m_keyBytes; // what m_keys looks at
    KeyPositions m_keys;               // the line each key was first used on
    QList<Finding> m_findings;
    qsizetype m_unencodable = 0;
};

} // namespace glossmere
