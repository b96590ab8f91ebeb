#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdint>

namespace glossmere {

// A small random generator (SplitMix64) whose numbers depend on the seed
// only, never on the compiler or its standard library, so that every build
// makes the same benchmark files.
class BenchRandom
{
public:
    explicit BenchRandom(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // A number in [0, bound); bound must be above 0.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    // A number in [low, high].
    int between(int low, int high);
    // True with a chance of percent in a hundred.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }

private:
    std::uint64_t m_state;
};

// Makes FXT files that look like a game's text table: the Glossmere header,
// an empty line, then one "KEY text" line an entry, CR LF ended, in shuffled
// order. Keys are unique ignoring case; some texts hold Windows-1252 letters.
class FxtGenerator
{
public:
    explicit FxtGenerator(std::uint64_t seed) : m_random(seed) {}

    QByteArray generate(qsizetype entries);

    // The benchmark file of entries entries in folder. A file already there
    // with that many entry lines is reused (reused is set), else it is made.
    static QString ensureFile(const QString &folder, qsizetype entries, std::uint64_t seed,
                              bool *reused);
    // Number of entry lines of the file at path, or -1 when it is no
    // benchmark file.
    static qsizetype countEntries(const QString &path);

private:
    QByteArray makeKey();
    QByteArray makeUniqueKey(QSet<QByteArray> &taken);
    QByteArray makeText();
    const char *pick(const char *const *words, std::size_t count);

    BenchRandom m_random;
};

} // namespace glossmere
