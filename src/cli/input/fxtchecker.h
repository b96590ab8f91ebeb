#pragma once

#include "editorreading.h"
#include "keyindex.h"
#include "problems.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

namespace glossmere {

// Reads FXT content line by line by the editor's reading and finds
// everything that keeps the editor from reading it whole (errors: a
// duplicate key, a NUL byte), everything the editor reads otherwise than
// the file seems to say (warnings: a byte-order mark in the first key, a
// key cut at "="), and what only its next save changes (notes: the header
// it writes, the comments and empty lines it drops, the blanks it trims,
// the line breaks it writes as CR LF).
class FxtChecker
{
public:
    using Prefetch = std::function<void(std::uint32_t)>;
    using Visit = std::function<void(const EditorReading::Line &)>;

    explicit FxtChecker(QByteArrayView content);
    // A checker of reading's lines a stretch at a time (read()), with room
    // for entryBound entries.
    FxtChecker(const EditorReading &reading, std::size_t entryBound);

    // Reads the content (once) and returns every finding, in line order.
    // A reader of the same lines can go along (GameChecker): each line is
    // handed to visit(const EditorReading::Line &) once it is checked, and
    // the hash of each key to prefetch(hash) as it is read (see
    // EditorReading::read). findings() grows as the lines are read.
    QList<Finding> run(const Prefetch &prefetch = {}, const Visit &visit = {});
    // What run() does, a stretch of the lines at a time: read() with each
    // stretch in turn, its first line numbered firstLine, then finish().
    void read(const EditorReading::Stretch &stretch, qsizetype firstLine,
              const Prefetch &prefetch = {}, const Visit &visit = {});
    void finish();
    const QList<Finding> &findings() const { return m_findings; }

    // Two checkers can read two stretches at once, each as if alone: the
    // later one's findings are this one's had it read on, but where a key of
    // its lines is one of this one's (sharesAKeyWith()), which the later one
    // does not know of. append() takes them then, as if this one had read
    // the later's lines.
    bool sharesAKeyWith(const FxtChecker &later) const;
    void append(FxtChecker &&later);

    // What the editor reads: the content up to a NUL byte, if any.
    QByteArrayView content() const { return m_content; }
    // An upper bound of the number of entries, for reserving room.
    std::size_t entryBound() const { return m_entryBound; }

    qsizetype entryCount() const { return m_entryCount; }
    qsizetype errorCount() const { return m_errorCount; }
    qsizetype noteCount() const { return m_noteCount; }
    // The line at which the editor stops reading (its first error), or 0
    // when it reads the content whole.
    qsizetype stopLine() const { return m_stopLine; }
    // For each line with a key used before: the line it was first used on.
    const QHash<qsizetype, qsizetype> &duplicates() const { return m_duplicates; }

private:
    using RawLine = FxtLineScanner::Line;
    using Line = FxtFormat::Line;

    template <typename Read>
    void readLines(bool first, Read &&read, const Prefetch &prefetch, const Visit &visit);
    void checkStart();
    void checkLine(const EditorReading::Line &line);
    void checkBreak(const RawLine &raw);
    void checkDropped(const RawLine &raw, const Line &line);
    void checkEntry(const EditorReading::Line &line);
    void checkDuplicate(qsizetype number, QByteArrayView key, std::uint32_t hash);
    void checkKey(qsizetype number, QByteArrayView key, qsizetype equals, QByteArrayView text);
    void checkTrimming(const RawLine &raw, const Line &line);
    void checkNul();
    static qsizetype countHeaderLines(QByteArrayView content);
    void add(qsizetype line, Finding::Severity severity, const QString &message);
    void add(const Finding &finding);

    EditorReading m_reading;
    QByteArrayView m_content;    // what is read: up to the NUL byte, if any
    qsizetype m_headerLines = 0; // how many of the header's lines the content starts with
    std::size_t m_entryBound = 0;
    // The line each key was first used on: the keys are stretches of the
    // content, kept as offsets in 16 bytes (where a view and a position
    // would take 24), and found by a key index of their own. Their hashes
    // are kept for sharesAKeyWith(), which looks up another checker's
    // without a read of their bytes but where a slot's tag matches.
    struct FirstUse
    {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t line;
        std::uint32_t hash;
    };
    KeyIndex m_keyIndex;
    std::vector<FirstUse> m_firstUses;
    bool m_seenLf = false;
    bool m_seenCr = false;
    // Where in the findings the notes of the first LF and CR are, or -1:
    // after another checker's lines that have them, they are not first.
    qsizetype m_lfNote = -1;
    qsizetype m_crNote = -1;
    qsizetype m_entryCount = 0;
    qsizetype m_errorCount = 0;
    qsizetype m_noteCount = 0;
    qsizetype m_stopLine = 0;
    QHash<qsizetype, qsizetype> m_duplicates;
    QList<Finding> m_findings;
};

} // namespace glossmere
