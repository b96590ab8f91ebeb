#include "filechecker.h"

#include "editorreading.h"
#include "fxtchecker.h"
#include "gamechecker.h"
#include "gamewording.h"
#include "parallelwork.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace glossmere {

namespace {

// The lines of a stretch through the editor's checker, each then to the
// game's, which fetches its keys' slots as the editor's are read.
void readStretch(FxtChecker &editor, GameChecker &game, const EditorReading::Stretch &stretch,
                 qsizetype firstLine)
{
    editor.read(
        stretch, firstLine, [&](std::uint32_t hash) { game.prefetch(hash); },
        [&](const EditorReading::Line &line) { game.take(line); });
}

// Where the first Ctrl+Z of the stretches is, or -1 (GameReading::Lines),
// each looked through on a thread of its own: the game's checkers of both
// want it, and one look through the file alone would take as long as both.
std::optional<qsizetype> findEndOfFile(QByteArrayView content,
                                       const QList<EditorReading::Stretch> &stretches)
{
    std::array<qsizetype, 2> found{-1, -1};
    const auto find = [&](int i) {
        const EditorReading::Stretch &stretch = stretches[i];
        const qsizetype at = content.sliced(stretch.from, stretch.to - stretch.from)
                                 .indexOf(GameReading::Line::endOfFile);
        found[std::size_t(i)] = at < 0 ? -1 : stretch.from + at;
    };
    try {
        ParallelWork::run(true, find);
    } catch (const std::system_error &) {
        return {}; // each game's checker looks for itself
    }
    return found[0] >= 0 ? found[0] : found[1];
}

} // namespace

FileChecker::Outcome FileChecker::check(QByteArrayView content, qsizetype file,
                                        const QStringList &fileNames, GameReading::Keys &keys,
                                        bool last, bool longKeys,
                                        const std::function<void(const Finding &)> &found,
                                        int threads)
{
    if (threads <= 0)
        threads = ParallelWork::threadsFor(content.size());
    // The game's keys from the files before are taken line by line, in
    // order: only a file that the game reads first is checked in halves.
    if (!keys.isEmpty())
        threads = 1;
    QList<EditorReading::Stretch> stretches;
    std::optional<EditorReading> reading;
    try {
        reading.emplace(content, threads, stretches);
    } catch (const std::system_error &) {
        reading.emplace(content, 1, stretches);
    }
    const auto boundOf = [&](qsizetype i) { return std::size_t(stretches[i].breaks.lineBound()); };
    const bool halves = stretches.size() > 1;

    FxtChecker editor(*reading, halves ? boundOf(0) : reading->entryBound());
    const QList<Finding> &editorFindings = editor.findings();
    qsizetype reported = 0;
    const auto reportEditorsUpTo = [&](qsizetype line) {
        for (; reported < editorFindings.size() && editorFindings[reported].line <= line;
             ++reported)
            found(editorFindings[reported]);
    };
    const auto reportGames = [&](const Finding &finding) {
        reportEditorsUpTo(finding.line);
        found(finding);
    };
    const std::optional<qsizetype> endOfFile =
        halves ? findEndOfFile(content, stretches) : std::optional<qsizetype>();
    GameChecker game(reading->content(), file, fileNames, keys, editor.duplicates(), last, longKeys,
                     reportGames, endOfFile);
    game.reserve(reading->entryBound());

    Outcome outcome;
    bool joined = false;
    if (halves) {
        const EditorReading::Stretch &first = stretches[0];
        const EditorReading::Stretch &second = stretches[1];
        // The first stretch ends just after an LF: it has a line a break.
        const qsizetype secondLine = first.breaks.lineFeeds + first.breaks.loneCarriageReturns + 1;
        FxtChecker laterEditor(*reading, boundOf(1));
        GameReading::Keys laterKeys;
        // The game's findings of the later half, in order, where a long
        // key's warning is kept as its key alone (the findings kept aside
        // hold the rest): a file whose keys are all long has a warning a
        // line, whose messages are made as they are reported. In 16 bytes:
        // the lines and offsets of a file that can be read fit in 32 bits.
        struct Kept
        {
            std::uint32_t line;
            std::uint32_t keyStart;
            std::uint32_t keyLength;
            std::uint32_t finding; // of laterGames, or longKey
        };
        constexpr std::uint32_t longKey = UINT32_MAX;
        std::vector<Kept> kept;
        QList<Finding> laterGames;
        GameChecker laterGame(
            reading->content(), file, fileNames, laterKeys, laterEditor.duplicates(), last,
            longKeys,
            [&](const Finding &finding) {
                kept.push_back(
                    {std::uint32_t(finding.line), 0, 0, std::uint32_t(laterGames.size())});
                laterGames.append(finding);
            },
            endOfFile);
        laterGame.tellLongKeysBy([&](qsizetype line, QByteArrayView key) {
            kept.push_back({std::uint32_t(line), std::uint32_t(key.data() - content.data()),
                            std::uint32_t(key.size()), longKey});
        });
        laterGame.reserve(reading->entryBound());
        bool started = false;
        try {
            ParallelWork::run(true, [&](int half) {
                if (half == 0) {
                    started = true;
                    readStretch(editor, game, first, 1);
                } else {
                    readStretch(laterEditor, laterGame, second, secondLine);
                }
            });
        } catch (const std::system_error &) {
            if (started)
                throw;
            readStretch(editor, game, first, 1); // no second thread: on this one
        }
        // The editor's findings of the later half hold where it has no key
        // of the earlier; the game's where the game reads the earlier as
        // the later's checker took it to, else it reads the later again.
        if (!started || editor.sharesAKeyWith(laterEditor)) {
            readStretch(editor, game, second, secondLine);
        } else {
            editor.append(std::move(laterEditor));
            if (game.startsAfresh()) {
                for (const Kept &finding : kept) {
                    reportGames(finding.finding != longKey
                                    ? laterGames[finding.finding]
                                    : Finding{finding.line, Finding::Warning,
                                              GameWording::longKey(content.sliced(
                                                  finding.keyStart, finding.keyLength))});
                }
                laterGame.finish();
                keys = std::move(laterKeys);
                outcome.counts.warnings = laterGame.warningCount();
                outcome.gameStopLine = laterGame.stopLine();
                joined = true;
            } else {
                reading->read(
                    second, secondLine, [&](std::uint32_t hash) { game.prefetch(hash); },
                    [&](const EditorReading::Line &line) { game.take(line); });
            }
        }
    } else {
        readStretch(editor, game, stretches[0], 1);
    }
    if (!joined) {
        game.finish();
        outcome.gameStopLine = game.stopLine();
    }
    editor.finish();
    reportEditorsUpTo(std::numeric_limits<qsizetype>::max());

    Counts &counts = outcome.counts;
    counts.entries = editor.entryCount();
    counts.errors = editor.errorCount();
    counts.notes = editor.noteCount();
    counts.warnings += editorFindings.size() - counts.errors - counts.notes + game.warningCount();
    outcome.stopLine = editor.stopLine();
    return outcome;
}

FileChecker::Counts &FileChecker::Counts::operator+=(const Counts &other)
{
    entries += other.entries;
    errors += other.errors;
    warnings += other.warnings;
    notes += other.notes;
    return *this;
}

} // namespace glossmere
