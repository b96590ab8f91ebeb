/*
 * Checks FXT content by the editor's rules and collects errors, warnings and notes in line order.
 * An EditorReading supplies parsed lines with their key hashes, and readLines() passes each one to
 * checkLine(). For an entry, checkLine() checks for duplicate keys (through a KeyIndex over
 * m_firstUses), keys holding "=" or control bytes, and trimmed blanks. For any other line it notes
 * that the line is dropped, and for every line it then checks the line break. Content is read
 * whole by run(), or a stretch at a time by read(). The checker of a later stretch can then be
 * compared by sharesAKeyWith() and merged by append(), and finish() adds the NUL error last.
 */
#include "fxtchecker.h"

#include "displaytext.h"
#include "entrytable.h"
#include "memoryadvice.h"
#include "parallelwork.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace glossmere {

namespace {

constexpr QByteArrayView utf8Bom = "\xEF\xBB\xBF";

// Below this many keys, sharesAKeyWith() looks them up on one thread.
constexpr std::size_t twoThreadsFrom = 16 * 1024;

// The lines a save starts the file with.
constexpr QByteArrayView headerLines[] = {FxtFormat::headerLine1, FxtFormat::headerLine2, ""};

// Any byte below 32 counts, tab included; the cast keeps bytes of 128 and above from reading as
// negative.
bool holdsControl(QByteArrayView key)
{
    return std::any_of(key.begin(), key.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

} // namespace

// The bound is taken from the reading itself, so the first readLines() reserves room for every
// entry of the content.
FxtChecker::FxtChecker(QByteArrayView content) : FxtChecker(EditorReading(content), 0)
{
    m_entryBound = m_reading.entryBound();
}

FxtChecker::FxtChecker(const EditorReading &reading, std::size_t entryBound)
    : m_reading(reading), m_content(m_reading.content()), m_entryBound(entryBound)
{
    m_headerLines = countHeaderLines(m_content);
}

QList<Finding> FxtChecker::run(const Prefetch &prefetch, const Visit &visit)
{
    readLines(
        true, [&](auto &&...checks) { m_reading.read(checks...); }, prefetch, visit);
    finish();
    return m_findings;
}

void FxtChecker::read(const EditorReading::Stretch &stretch, qsizetype firstLine,
                      const Prefetch &prefetch, const Visit &visit)
{
    readLines(
        firstLine == 1, [&](auto &&...checks) { m_reading.read(stretch, firstLine, checks...); },
        prefetch, visit);
}

// Room is made at the first lines read, the header checked before the file's.
template <typename Read>
void FxtChecker::readLines(bool first, Read &&read, const Prefetch &prefetch, const Visit &visit)
{
    if (first)
        checkStart();
    // Room is reserved once, up to the bound, so neither the index nor m_firstUses reallocates
    // while lines are read.
    if (m_firstUses.capacity() < m_entryBound) {
        m_keyIndex.reserve(m_entryBound);
        m_firstUses.reserve(m_entryBound);
        MemoryAdvice::preferHugePages(m_firstUses.data(),
                                      m_firstUses.capacity() * sizeof(FirstUse));
    }
    read(
        [&](std::uint32_t hash) {
            m_keyIndex.prefetch(hash);
            // The caller's hook runs after the checker's own prefetch; an empty hook is skipped.
            if (prefetch)
                prefetch(hash);
        },
        [&](const EditorReading::Line &line) {
            // The line's own findings are added before the visitor sees the line, so a checker fed
            // through visit reports after this one.
            checkLine(line);
            if (visit)
                visit(line);
        });
}

void FxtChecker::finish()
{
    checkNul();
}

// Later's keys are looked up a batch at a time, the slots of a batch
// fetched at once: one lookup after another would each wait for memory.
// The two halves of them on two threads, where there are many.
bool FxtChecker::sharesAKeyWith(const FxtChecker &later) const
{
    const auto keyOf = [this](std::uint32_t i) {
        const FirstUse &use = m_firstUses[i];
        return m_content.sliced(use.offset, use.length);
    };
    const std::vector<FirstUse> &uses = later.m_firstUses;
    // Each half writes only its own slot.
    std::array<bool, 2> shared{};
    const auto lookUp = [&](std::size_t from, std::size_t to) {
        constexpr std::size_t batchSize = 64;
        for (std::size_t batch = from; batch < to; batch += batchSize) {
            // The last batch may be short: 150 keys from 0 run as batches of 64, 64 and 22.
            const std::size_t count = std::min(batchSize, to - batch);
            for (std::size_t i = 0; i < count; ++i)
                m_keyIndex.prefetch(uses[batch + i].hash);
            for (std::size_t i = 0; i < count; ++i) {
                const FirstUse &use = uses[batch + i];
                if (m_keyIndex.find(later.m_content.sliced(use.offset, use.length), use.hash,
                                    keyOf) != KeyIndex::noId)
                    return true;
            }
        }
        return false;
    };
    // With 40000 keys (at least twoThreadsFrom), half 0 looks through [0, 20000) and half 1
    // through [20000, 40000); with fewer, each call covers the whole range.
    const std::size_t middle = uses.size() / 2;
    const bool both = uses.size() >= twoThreadsFrom;
    try {
        ParallelWork::run(both, [&](int half) {
            shared[std::size_t(half)] =
                both ? lookUp(half == 0 ? 0 : middle, half == 0 ? middle : uses.size())
                     : lookUp(0, uses.size());
        });
    } catch (const std::system_error &) {
        // When no thread can be started, the whole lookup runs on the calling thread.
        return lookUp(0, uses.size());
    }
    return shared[0] || shared[1];
}

void FxtChecker::append(FxtChecker &&later)
{
    const QList<Finding> &findings = later.m_findings;
    for (qsizetype i = 0; i < findings.size(); ++i) {
        // The LF and CR notes are made once per file. The later half's note is dropped when this
        // checker has already made one; otherwise its new index is kept, so a further merge can
        // still drop it.
        if ((i == later.m_lfNote && m_seenLf) || (i == later.m_crNote && m_seenCr))
            continue;
        if (i == later.m_lfNote)
            m_lfNote = m_findings.size();
        if (i == later.m_crNote)
            m_crNote = m_findings.size();
        // add() recounts the errors and notes, and sets the stop line from the later half's first
        // error when this half has none.
        add(findings[i]);
    }
    m_seenLf = m_seenLf || later.m_seenLf;
    m_seenCr = m_seenCr || later.m_seenCr;
    // Entries are not counted by add(), so they are summed here.
    m_entryCount += later.m_entryCount;
    m_duplicates.insert(later.m_duplicates);
}

void FxtChecker::checkStart()
{
    if (m_headerLines < 3) {
        add(1, Finding::Note,
            QStringLiteral(
                "the file does not start with the Glossmere header: the next save writes it"));
    }
}

void FxtChecker::checkLine(const EditorReading::Line &line)
{
    if (line.isEntry())
        checkEntry(line);
    else
        checkDropped(line.raw, line.parsed);
    checkBreak(line.raw);
}

// The editor reads LF, CR and CR LF alike: only its save changes them. (A
// lone CR is a line break the game does not take, which the game's reading
// tells.)
void FxtChecker::checkBreak(const RawLine &raw)
{
    // The bytes between the end of the line's text and the start of the next line.
    const QByteArrayView lineBreak = m_content.sliced(raw.end, raw.next - raw.end);
    if (lineBreak == FxtFormat::lineBreak)
        return;
    const QString fix = QStringLiteral("the next save ends every line with CR LF");
    // Only the first LF and the first CR line are noted, and their finding indexes are kept for
    // append().
    if (lineBreak == "\n" && !m_seenLf) {
        m_seenLf = true;
        m_lfNote = m_findings.size();
        add(raw.number, Finding::Note, QStringLiteral("the line ends with LF: ") + fix);
    } else if (lineBreak == "\r" && !m_seenCr) {
        m_seenCr = true;
        m_crNote = m_findings.size();
        add(raw.number, Finding::Note, QStringLiteral("the line ends with CR: ") + fix);
    } else if (lineBreak.isEmpty() && !m_reading.hasNul()) {
        add(raw.number, Finding::Note,
            QStringLiteral("the last line has no line break: the next save ends it with CR LF"));
    }
}

void FxtChecker::checkDropped(const RawLine &raw, const Line &line)
{
    // Header lines are not noted: a save writes them again.
    if (raw.number <= m_headerLines)
        return;
    add(raw.number, Finding::Note,
        line.kind == Line::Comment ? QStringLiteral("the next save drops this comment")
                                   : QStringLiteral("the next save drops this empty line"));
}

qsizetype FxtChecker::countHeaderLines(QByteArrayView content)
{
    FxtLineScanner scanner(content);
    RawLine raw;
    qsizetype count = 0;
    // Only matching lines in a row from the start count. A first line that matches and a second
    // that does not give 1, so checkStart() notes a missing header.
    while (count < 3 && scanner.next(raw) &&
           content.sliced(raw.start, raw.end - raw.start) == headerLines[count])
        ++count;
    return count;
}

void FxtChecker::checkEntry(const EditorReading::Line &entry)
{
    ++m_entryCount;
    const Line &line = entry.parsed;
    const qsizetype number = entry.number();
    const QByteArrayView key = m_content.sliced(line.keyStart, line.keyLength);
    const QByteArrayView text = m_content.sliced(line.textStart, line.textLength);
    const qsizetype equals = entry.equals;
    // The mark's bytes are no blanks: the first line is always an entry.
    if (number == 1 && m_content.startsWith(utf8Bom)) {
        add(1, Finding::Warning,
            QStringLiteral("the file starts with a UTF-8 byte-order mark: it becomes part of the "
                           "first key, %1")
                .arg(DisplayText::quoted(key)));
    }
    // A key that starts with "=" has no key to compare, so it skips the duplicate check.
    if (equals != 0)
        checkDuplicate(number, key.first(entry.keptKeyLength()), entry.hash);
    checkKey(number, key, equals, text);
    checkTrimming(entry.raw, line);
}

void FxtChecker::checkDuplicate(qsizetype number, QByteArrayView key, std::uint32_t hash)
{
    // The new use's id is its index. It is pushed before the lookup so keyOf can resolve it, and
    // popped again when the key proves to be a duplicate, keeping the ids dense.
    const auto id = std::uint32_t(m_firstUses.size());
    m_firstUses.push_back({std::uint32_t(key.data() - m_content.data()), std::uint32_t(key.size()),
                           std::uint32_t(number), hash});
    const std::uint32_t found = m_keyIndex.insertUnique(key, hash, id, [this](std::uint32_t i) {
        const FirstUse &use = m_firstUses[i];
        return m_content.sliced(use.offset, use.length);
    });
    if (found != KeyIndex::noId) {
        m_firstUses.pop_back();
        const qsizetype first = m_firstUses[found].line;
        m_duplicates.insert(number, first);
        add(Finding::duplicateKey(number, DisplayText::quoted(key), first));
    }
}

void FxtChecker::checkKey(qsizetype number, QByteArrayView key, qsizetype equals,
                          QByteArrayView text)
{
    // equals is 0 when the key starts with "=", positive at an inner "=", and negative when there
    // is none.
    if (equals == 0) {
        add(number, Finding::Warning,
            QStringLiteral(
                "the key %1 starts with \"=\": the entry has no key, and the next save drops it")
                .arg(DisplayText::quoted(key)));
    } else if (equals > 0) {
        const QByteArray joined = EntryTable::joinedText(key, equals, text);
        add(number, Finding::Warning,
            QStringLiteral("the key %1 holds \"=\": it is read as the key %2 with the text %3")
                .arg(DisplayText::quoted(key), DisplayText::quoted(key.first(equals)),
                     DisplayText::quoted(joined)));
    } else if (text.isEmpty()) {
        add(number, Finding::Warning,
            QStringLiteral("the text of %1 is empty").arg(DisplayText::quoted(key)));
    }
    // This check runs whatever equals is, so an entry can get two warnings.
    if (holdsControl(key)) {
        add(number, Finding::Warning,
            QStringLiteral("the key %1 holds a control character: only a blank separates the key "
                           "from the text")
                .arg(DisplayText::quoted(key)));
    }
}

// The blanks around a line are no part of the editor's key or text; what
// the game keeps of them the game's reading tells.
void FxtChecker::checkTrimming(const RawLine &raw, const Line &line)
{
    // Leading blanks are a note, not a warning: they were never part of the key.
    if (line.trimmedStart > raw.start)
        add(raw.number, Finding::Note,
            QStringLiteral("blanks at the start of the line are trimmed"));
    const qsizetype trimmedEnd = line.trimmedStart + line.trimmedLength;
    const QByteArrayView tail = m_content.sliced(trimmedEnd, raw.end - trimmedEnd);
    // "KEY " is how a save writes an empty text: its blank is no loss.
    if (tail.isEmpty() || (!line.hasBlank && tail == " "))
        return;
    QString message = QStringLiteral("blanks at the end of the line are trimmed");
    // When the line has a text, the note shows that text as it is read after trimming.
    if (line.hasBlank) {
        message += QStringLiteral(": the text is read as %1")
                       .arg(DisplayText::quoted(m_content.sliced(line.textStart, line.textLength)));
    }
    add(raw.number, Finding::Note, message);
}

void FxtChecker::checkNul()
{
    if (m_reading.hasNul())
        add(Finding::nulByte(m_reading.nulLine()));
}

void FxtChecker::add(qsizetype line, Finding::Severity severity, const QString &message)
{
    add({line, severity, message});
}

void FxtChecker::add(const Finding &finding)
{
    // Findings arrive in line order, so the first error sets the stop line. Warnings are not
    // counted here; callers count them from what remains.
    if (finding.severity == Finding::Error) {
        ++m_errorCount;
        if (m_stopLine == 0)
            m_stopLine = finding.line;
    } else if (finding.severity == Finding::Note) {
        ++m_noteCount;
    }
    m_findings.append(finding);
}

} // namespace glossmere
