#pragma once

#include "entrytable.h"
#include "problems.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace glossmere {

// Takes the entries an import source holds into an entry table. It
// refuses, with the line they were read from, an entry a saved file could
// not give back as it is (EntryRules::entryProblem: a key with "=" or
// blanks, an empty key, a text ending in a blank, a character the 8-bit
// code page cannot hold, ...) and a key used before, ignoring case. The
// readers of the formats add the problems of the source's syntax.
struct EntryFormat;

class EntryImporter
{
public:
    // Takes the entries of input, in format: in one go where the format
    // can (EntryFormat::load), the table keeping input; else entry by
    // entry, the table first taking room for as many entries as input has
    // lines and for as many bytes as it has, so that it copies none of its
    // lists as it grows.
    void take(const EntryFormat &format, const QByteArray &input);

    void add(qsizetype line, const QString &key, const QString &text);
    // The same for a key and text in UTF-8: those of ASCII alone that the
    // rules let through are taken as they are, the others as text.
    // Returns false when one of them is no UTF-8, and then adds nothing.
    bool addUtf8(qsizetype line, QByteArrayView key, QByteArrayView text);
    void addFinding(const Finding &finding) { m_findings.append(finding); }

    // Every problem, in line order.
    QList<Finding> findings() const;
    // How many of the entries refused hold a character the code page
    // cannot hold, whatever else they were refused for.
    qsizetype unencodableCount() const { return m_unencodable; }
    const EntryTable &table() const { return m_table; }

private:
    bool acceptable(qsizetype line, const QString &key, const QString &text);
    void addBytes(qsizetype line, QByteArrayView key, QByteArrayView text, QStringView keyText);
    void added(qsizetype line, qsizetype taken, QStringView keyText, QByteArrayView key);
    void addPending();
    void refuse(qsizetype line, const QString &message);

    // The table's key index alone tells a key used before: one look for
    // each entry.
    EntryTable m_table;
    std::vector<std::uint32_t> m_lines; // by entry: the line it was read from
    // The ASCII entry taken last, stored in the table and appended when the
    // next one comes or the input ends: meanwhile the slot of its key in the
    // index is fetched, which an append at once would wait for.
    struct Pending
    {
        bool held = false;
        qsizetype line = 0;
        EntryTable::Staged staged;
    } m_pending;
    QList<Finding> m_findings;
    qsizetype m_unencodable = 0;
};

} // namespace glossmere
