#pragma once

#include "gamereading.h"
#include "problems.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace glossmere {

// Finds, in one file of a set that the game reads together (a mod's text
// folder), every line the game reads otherwise than the editor
// (GameReading), every key the game already has from an earlier line or
// file, with the text it shows for it, and, unless they are left out, keys
// longer than a script's label. All of them are warnings: the editor reads
// the file all the same.
//
// A later line whose key replaces the text the game has is told at that
// line, with the earlier one whose text is lost: the findings of a file
// come out as its lines are read, in order, and the earlier line may be in
// a file whose findings are out already (as the last file of a set may
// replace the text of any line before it).
class GameChecker
{
public:
    // content is what the editor reads of the file (FxtChecker::content());
    // file is its number in the set, whose files fileNames names, in the
    // order the game reads them. keys are those the game has taken from
    // the files before it, and takes this file's keys. editorDuplicates are
    // the lines of the file whose key the editor has from an earlier line,
    // with that line (FxtChecker::duplicates()), known by the time the line
    // is taken: where the game has the same key from that line, only what
    // it does is told, not again that the key is used twice. Every finding is handed to
    // found(const Finding &) as it is made, in line order: a file whose
    // every key is long has a warning a line, which are not all kept.
    // last says whether the file is the last of the set: whether any file
    // wants the keys the game takes from it. endOfFile, where given, is
    // where the content's first Ctrl+Z is, or -1 (GameReading::Lines).
    GameChecker(QByteArrayView content, qsizetype file, const QStringList &fileNames,
                GameReading::Keys &keys, const QHash<qsizetype, qsizetype> &editorDuplicates,
                bool last, bool longKeys, std::function<void(const Finding &)> found,
                std::optional<qsizetype> endOfFile = {});

    // Hands each long key's warning to told(line, key) instead of found:
    // who keeps the warnings of many lines need not keep their messages
    // then, which GameWording::longKey(key) words.
    void tellLongKeysBy(std::function<void(qsizetype, QByteArrayView)> told)
    {
        m_longKeyTold = std::move(told);
    }
    // Makes room for count keys, once keys are indexed.
    void reserve(std::size_t count);
    // The hash of a key the editor reads, which the game mostly reads too.
    void prefetch(std::uint32_t hash) const
    {
        if (!m_editorsKeys)
            m_keys.prefetch(hash);
    }
    // Takes the editor's next line of the content, in order.
    void take(const EditorReading::Line &line);
    // After the last line: leaves the file's keys in keys for the files
    // that follow.
    void finish();

    qsizetype warningCount() const { return m_warnings; }
    // The line at which the game stops reading the file (one too long, or
    // a Ctrl+Z), or 0 when it reads it whole.
    qsizetype stopLine() const { return m_stopLine; }
    // Whether a checker that takes the lines after these, given no keys,
    // checks them as this one would: the game reads on, and has no key but
    // the editor's (to a line after a break at LF, as none joins it to
    // these). So two checkers can take two stretches of a file at once,
    // where the later one has no key the editor has from the earlier one.
    bool startsAfresh() const { return m_editorsKeys && !m_lines.stopped(); }

private:
    using Line = GameReading::Line;

    void check(const Line &line);
    std::optional<GameReading::Keys::Conflict> conflict(QByteArrayView key, const Line &line,
                                                        qsizetype first);
    void takeKeysBefore(qsizetype offset);
    static bool keepsTheEditorsKeys(const Line &line);
    QString difference(const Line &line) const;
    QString conflicting(QByteArrayView key, qsizetype line,
                        const GameReading::Keys::Conflict &conflict) const;
    qsizetype entriesFrom(qsizetype offset) const;
    void add(qsizetype line, const QString &message);

    QByteArrayView m_content;
    GameReading::Lines m_lines;
    qsizetype m_file;
    const QStringList &m_fileNames;
    GameReading::Keys &m_keys;
    const QHash<qsizetype, qsizetype> &m_editorDuplicates;
    bool m_last;
    bool m_longKeys;
    // While the game has no key but those the editor reads from the lines
    // so far (it has none from another file, and each line so far gave both
    // the same key, or neither a key), which keys it refuses the editor's
    // duplicates tell, and its own are not indexed: a file of a million
    // keys is not indexed twice. They are taken, from the lines before,
    // at the first line that gives the game another key than the editor,
    // or a key the two compare otherwise, or at the end for the files that
    // follow.
    bool m_editorsKeys;
    // Meanwhile, for a key whose text a later line replaced, that line, by
    // the editor's first line of the key: the line whose text the game
    // shows, which a key after it conflicts with.
    QHash<qsizetype, qsizetype> m_replacements;
    std::size_t m_expectedKeys = 0;
    std::function<void(const Finding &)> m_found;
    std::function<void(qsizetype, QByteArrayView)> m_longKeyTold;
    qsizetype m_warnings = 0;
    qsizetype m_stopLine = 0;
};

} // namespace glossmere
