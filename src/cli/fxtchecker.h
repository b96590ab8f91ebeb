#pragma once

#include "finding.h"
#include "fxtformat.h"
#include "fxtlinescanner.h"
#include "keypositions.h"

#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>
#include <vector>

// Reads FXT content line by line by the document core's rules and finds
// everything that keeps the editor from reading it whole (errors: a
// duplicate key, a NUL byte) and everything the editor reads otherwise than
// the file seems to say, or that its next save changes (warnings).
class FxtChecker
{
public:
    explicit FxtChecker(QByteArrayView content);

    // Reads the content (once) and returns every finding, in line order.
    QList<Finding> run();

    qsizetype entryCount() const { return m_entryCount; }
    qsizetype errorCount() const { return m_errorCount; }
    // The line at which the editor stops reading (its first error), or 0
    // when it reads the content whole.
    qsizetype stopLine() const { return m_stopLine; }

private:
    using RawLine = FxtLineScanner::Line;
    using Line = FxtFormat::Line;

    // Lines are checked in small batches: while the keys of a batch are
    // hashed, the slots their lookups start at are fetched into the cache.
    static constexpr int batchSize = 16;
    struct Pending
    {
        RawLine raw;
        Line line;
        qsizetype equals;   // of the key, the position of its first "=", or -1
        std::uint32_t hash; // of the key before the "="
    };

    void checkStart();
    void queueLine(const RawLine &raw);
    void flush();
    void checkLine(const Pending &pending);
    void checkBreak(const RawLine &raw);
    void checkDropped(const RawLine &raw, const Line &line);
    void checkEntry(const Pending &pending);
    void checkDuplicate(qsizetype number, QByteArrayView key, std::uint32_t hash);
    void checkKey(qsizetype number, QByteArrayView key, qsizetype equals, QByteArrayView text);
    void checkTrimming(const RawLine &raw, const Line &line);
    void checkNul();
    static qsizetype countHeaderLines(QByteArrayView content);
    void add(qsizetype line, Finding::Severity severity, const QString &message);

    QByteArrayView m_content;    // up to the NUL byte, if any
    qsizetype m_nul = -1;        // offset of the first NUL byte, or -1
    qsizetype m_headerLines = 0; // how many of the header's lines the content starts with
    std::array<Pending, batchSize> m_pending;
    int m_pendingCount = 0;
    KeyPositions m_keys;
    std::vector<qsizetype> m_keyLines; // by key position
    bool m_seenLf = false;
    bool m_seenCr = false;
    qsizetype m_entryCount = 0;
    qsizetype m_errorCount = 0;
    qsizetype m_stopLine = 0;
    QList<Finding> m_findings;
};
