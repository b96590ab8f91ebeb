#include "gamechecker.h"

#include "editorreading.h"
#include "gamewording.h"

namespace glossmere {

using Difference = GameReading::Difference;

GameChecker::GameChecker(QByteArrayView content, qsizetype file, const QStringList &fileNames,
                         GameReading::Keys &keys,
                         const QHash<qsizetype, qsizetype> &editorDuplicates, bool last,
                         bool longKeys, std::function<void(const Finding &)> found,
                         std::optional<qsizetype> endOfFile)
    : m_content(content), m_lines(content, endOfFile), m_file(file), m_fileNames(fileNames),
      m_keys(keys), m_editorDuplicates(editorDuplicates), m_last(last), m_longKeys(longKeys),
      m_editorsKeys(keys.isEmpty()), m_found(std::move(found))
{
}

void GameChecker::reserve(std::size_t count)
{
    m_expectedKeys = count;
    if (!m_editorsKeys)
        m_keys.reserve(count);
}

void GameChecker::finish()
{
    if (m_editorsKeys && !m_last)
        takeKeysBefore(m_content.size());
    m_editorsKeys = false;
}

void GameChecker::takeKeysBefore(qsizetype offset)
{
    m_keys.reserve(m_expectedKeys);
    m_keys.addFile(m_content.first(offset), m_file);
}

void GameChecker::take(const EditorReading::Line &line)
{
    if (const Line *gameLine = m_lines.take(line))
        check(*gameLine);
}

// A line whose text the game reads otherwise leaves the key as it is, and
// after a line too long the game takes none. A line cut by a Ctrl+Z keeps
// its key, or has none, but for its part after the Ctrl+Z; and the editor's
// duplicates tell the game's only of keys the two compare alike.
bool GameChecker::keepsTheEditorsKeys(const Line &line)
{
    switch (line.difference) {
    case Difference::None:
    case Difference::EmptiedText:
    case Difference::OtherText:
        return !line.hasKey() || line.plainKey;
    case Difference::StopsReading:
        return true;
    case Difference::EndsFile:
        return !line.hasKey() || (line.editorsKey && line.plainKey);
    default:
        return false;
    }
}

void GameChecker::check(const Line &line)
{
    if (m_editorsKeys && !keepsTheEditorsKeys(line)) {
        takeKeysBefore(line.start);
        m_editorsKeys = false;
    }
    if (line.difference != Difference::None) {
        if (line.stopsTheFile())
            m_stopLine = line.number;
        add(line.number, difference(line));
    }
    if (!line.hasKey())
        return;
    const QByteArrayView key = m_content.sliced(line.keyStart, line.keyLength);
    // Most lines of a file whose keys the editor's duplicates tell have none.
    const qsizetype editorsFirst = m_editorsKeys ? m_editorDuplicates.value(line.number) : 0;
    if (!m_editorsKeys || editorsFirst > 0) {
        if (const auto found = conflict(key, line, editorsFirst))
            add(line.number, conflicting(key, line.number, *found));
    }
    if (m_longKeys && GameReading::isLongKey(key)) {
        if (m_longKeyTold) {
            ++m_warnings;
            m_longKeyTold(line.number, key);
        } else {
            add(line.number, GameWording::longKey(key));
        }
    }
}

QString GameChecker::difference(const Line &line) const
{
    const qsizetype lost =
        line.stopsTheFile() ? GameWording::lostEntries(line, entriesFrom(line.start)) : 0;
    return GameWording::difference(m_content, line, lost);
}

// The key the game has already, if it has, as Keys tells it; first is the
// editor's first line of the key, while the editor's duplicates tell.
std::optional<GameReading::Keys::Conflict> GameChecker::conflict(QByteArrayView key,
                                                                 const Line &line, qsizetype first)
{
    if (!m_editorsKeys)
        return m_keys.add(key, line, m_file);
    const GameReading::Keys::Conflict found{{m_file, m_replacements.value(first, first)},
                                            GameReading::replacesText(key)};
    if (found.replaced)
        m_replacements.insert(first, line.number);
    return found;
}

QString GameChecker::conflicting(QByteArrayView key, qsizetype line,
                                 const GameReading::Keys::Conflict &conflict) const
{
    const GameReading::Keys::Origin &earlier = conflict.earlier;
    const bool editorsDuplicate =
        earlier.file == m_file && m_editorDuplicates.value(line) == earlier.line;
    return GameWording::conflicting(
        key, conflict, GameWording::origin(earlier, m_file, m_fileNames), editorsDuplicate);
}

qsizetype GameChecker::entriesFrom(qsizetype offset) const
{
    qsizetype entries = 0;
    EditorReading(m_content.sliced(offset)).read([&](const EditorReading::Line &line) {
        if (line.isEntry())
            ++entries;
    });
    return entries;
}

void GameChecker::add(qsizetype line, const QString &message)
{
    ++m_warnings;
    m_found({line, Finding::Warning, message});
}

} // namespace glossmere
