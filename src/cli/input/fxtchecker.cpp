#include "fxtchecker.h"

#include "displaytext.h"
#include "entrytable.h"
#include "memoryadvice.h"

#include <algorithm>

namespace glossmere {

namespace {

constexpr QByteArrayView utf8Bom = "\xEF\xBB\xBF";

// The lines a save starts the file with.
constexpr QByteArrayView headerLines[] = {FxtFormat::headerLine1, FxtFormat::headerLine2, ""};

bool holdsControl(QByteArrayView key)
{
    return std::any_of(key.begin(), key.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32; });
}

} // namespace

FxtChecker::FxtChecker(QByteArrayView content) : m_reading(content), m_content(m_reading.content())
{
    m_headerLines = countHeaderLines(m_content);
    m_entryBound = m_reading.entryBound();
}

QList<Finding> FxtChecker::run(const std::function<void(std::uint32_t)> &prefetch,
                               const std::function<void(const EditorReading::Line &)> &visit)
{
    m_keyIndex.reserve(m_entryBound);
    m_firstUses.reserve(m_entryBound);
    MemoryAdvice::preferHugePages(m_firstUses.data(), m_firstUses.capacity() * sizeof(FirstUse));
    checkStart();
    m_reading.read(
        [&](std::uint32_t hash) {
            m_keyIndex.prefetch(hash);
            if (prefetch)
                prefetch(hash);
        },
        [&](const EditorReading::Line &line) {
            checkLine(line);
            if (visit)
                visit(line);
        });
    checkNul();
    return m_findings;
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
    const QByteArrayView lineBreak = m_content.sliced(raw.end, raw.next - raw.end);
    if (lineBreak == FxtFormat::lineBreak)
        return;
    const QString fix = QStringLiteral("the next save ends every line with CR LF");
    if (lineBreak == "\n" && !m_seenLf) {
        m_seenLf = true;
        add(raw.number, Finding::Note, QStringLiteral("the line ends with LF: ") + fix);
    } else if (lineBreak == "\r" && !m_seenCr) {
        m_seenCr = true;
        add(raw.number, Finding::Note, QStringLiteral("the line ends with CR: ") + fix);
    } else if (lineBreak.isEmpty() && !m_reading.hasNul()) {
        add(raw.number, Finding::Note,
            QStringLiteral("the last line has no line break: the next save ends it with CR LF"));
    }
}

void FxtChecker::checkDropped(const RawLine &raw, const Line &line)
{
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
    if (equals != 0)
        checkDuplicate(number, key.first(entry.keptKeyLength()), entry.hash);
    checkKey(number, key, equals, text);
    checkTrimming(entry.raw, line);
}

void FxtChecker::checkDuplicate(qsizetype number, QByteArrayView key, std::uint32_t hash)
{
    const auto id = std::uint32_t(m_firstUses.size());
    m_firstUses.push_back({std::uint32_t(key.data() - m_content.data()), std::uint32_t(key.size()),
                           std::uint32_t(number)});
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
    if (line.trimmedStart > raw.start)
        add(raw.number, Finding::Note,
            QStringLiteral("blanks at the start of the line are trimmed"));
    const qsizetype trimmedEnd = line.trimmedStart + line.trimmedLength;
    const QByteArrayView tail = m_content.sliced(trimmedEnd, raw.end - trimmedEnd);
    // "KEY " is how a save writes an empty text: its blank is no loss.
    if (tail.isEmpty() || (!line.hasBlank && tail == " "))
        return;
    QString message = QStringLiteral("blanks at the end of the line are trimmed");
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
