#include "entryimporter.h"

#include "codepage.h"
#include "displaytext.h"
#include "entryrules.h"

#include <algorithm>

namespace glossmere {

void EntryImporter::add(qsizetype line, const QString &key, const QString &text)
{
    if (!acceptable(line, key, text))
        return;
    const QByteArray keyBytes = *CodePage::encode(key);
    if (!isUnique(line, key, keyBytes))
        return;
    m_table.append(keyBytes, *CodePage::encode(text));
}

QList<Finding> EntryImporter::findings() const
{
    QList<Finding> sorted = m_findings;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    return sorted;
}

bool EntryImporter::acceptable(qsizetype line, const QString &key, const QString &text)
{
    const QString problem = EntryRules::entryProblem(key, text);
    if (problem.isEmpty())
        return true;
    refuse(
        line,
        QStringLiteral("the entry %1 cannot be kept: %2").arg(DisplayText::quoted(key), problem));
    // Looked for again only in an entry refused: an import of a million
    // entries that are all fine is not read twice.
    if (CodePage::firstUnencodable(key) >= 0 || CodePage::firstUnencodable(text) >= 0)
        ++m_unencodable;
    return false;
}

bool EntryImporter::isUnique(qsizetype line, const QString &key, const QByteArray &bytes)
{
    m_keyBytes.push_back(bytes);
    const qsizetype first = m_keys.add(m_keyBytes.back(), line);
    if (first < 0)
        return true;
    m_keyBytes.pop_back();
    m_findings.append(Finding::duplicateKey(line, DisplayText::quoted(key), first));
    return false;
}

void EntryImporter::refuse(qsizetype line, const QString &message)
{
    m_findings.append({line, Finding::Error, message});
}

} // namespace glossmere
