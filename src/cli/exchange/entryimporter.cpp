#include "entryimporter.h"

#include "codepage.h"
#include "displaytext.h"
#include "entryformat.h"
#include "entryrules.h"
#include "fxtlinescanner.h"
#include "memoryadvice.h"
#include "text.h"

#include <algorithm>

namespace glossmere {

void EntryImporter::take(const EntryFormat &format, const QByteArray &input)
{
    // Most inputs hold nothing to refuse: taken whole, the table's cells
    // point into them. The rest are read entry by entry, which finds every
    // problem.
    if (format.load && format.load(input, m_table))
        return;
    const auto entries = std::size_t(FxtLineScanner::countBreaks(input).lineBound());
    m_table.reserve(entries, input.size());
    m_lines.reserve(entries);
    MemoryAdvice::preferHugePages(m_lines.data(), entries * sizeof(std::uint32_t));
    const EntryTable::Filling filling(m_table);
    format.read(input, *this);
    addPending();
}

void EntryImporter::add(qsizetype line, const QString &key, const QString &text)
{
    addPending(); // the entries go in in order
    if (!acceptable(line, key, text))
        return;
    addBytes(line, *CodePage::encode(key), *CodePage::encode(text), key);
}

bool EntryImporter::addUtf8(qsizetype line, QByteArrayView key, QByteArrayView text)
{
    if (EntryRules::isPlainEntry(key, text)) {
        // A plain key holds no "=": all of it is hashed.
        const EntryTable::Staged staged = m_table.stage(key, text, KeyIndex::hashKey(key));
        addPending();
        m_pending = {true, line, staged};
        return true;
    }
    const auto keyText = Text::decodeUtf8(key);
    const auto textText = Text::decodeUtf8(text);
    if (!keyText || !textText)
        return false;
    add(line, *keyText, *textText);
    return true;
}

void EntryImporter::addPending()
{
    if (!m_pending.held)
        return;
    m_pending.held = false;
    const qsizetype taken = m_table.appendStaged(m_pending.staged);
    added(m_pending.line, taken, {}, m_table.stagedKey(m_pending.staged));
}

// Appends an entry the rules let through; keyText is its key as text, or
// empty where the key is ASCII.
void EntryImporter::addBytes(qsizetype line, QByteArrayView key, QByteArrayView text,
                             QStringView keyText)
{
    added(line, m_table.appendUnlessTaken(key, text), keyText, key);
}

// What the table made of an entry: appended, or taken by an earlier one.
void EntryImporter::added(qsizetype line, qsizetype taken, QStringView keyText, QByteArrayView key)
{
    if (taken >= 0) {
        const QString shown = keyText.isEmpty() ? QString::fromLatin1(key) : keyText.toString();
        m_findings.append(
            Finding::duplicateKey(line, DisplayText::quoted(shown), m_lines[std::size_t(taken)]));
        return;
    }
    m_lines.push_back(std::uint32_t(line));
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

void EntryImporter::refuse(qsizetype line, const QString &message)
{
    m_findings.append({line, Finding::Error, message});
}

} // namespace glossmere
