/*
 * Makes and caches the benchmark's FXT files. BenchRandom's SplitMix64 steps drive every choice,
 * so one seed yields the same bytes each time. FxtGenerator builds each entry from a unique key
 * and a random text, shuffles the lines and puts the header in front. ensureFile() names the file
 * by generator version, seed and size, and reuses it when countEntries() finds the expected number
 * of lines. Otherwise it writes the file through a temporary one.
 */
#include "fxtgenerator.h"

#include "fxtformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <vector>

namespace glossmere {

namespace {

// Bump when the files' content changes, so that old files are not reused.
constexpr int generatorVersion = 1;

// Picked with equal chance by the first two key styles of makeKey().
constexpr std::array keyPrefixes = {
    "INTRO",  "BRIEF", "SWEET",  "RYDER", "SMOKE", "CRASH", "TRUTH", "WUZI",  "ZERO",  "HEIST",
    "CASINO", "DOCKS", "FARM",   "RACE",  "TAXI",  "PIZZA", "GYM",   "AMMU",  "CLOTH", "BARBER",
    "TATTOO", "HELP",  "GIRL",   "MOB",   "STEAL", "BOAT",  "PLANE", "TRAIN", "BIKE",  "COP",
    "ARMY",   "BEACH", "DESERT", "CITY",  "TOWN",  "HOUSE", "SHOP",  "BANK",  "CLUB",  "MSN",
};

// Used only by the third key style, followed by six digits.
constexpr std::array shortPrefixes = {"MSN", "CUT", "SUB", "TXT", "DLG", "OBJ"};

constexpr std::array plainWords = {
    "you",   "the",      "car",     "get",      "in",     "go",      "to",     "man",
    "homie", "police",   "cops",    "are",      "coming", "drive",   "back",   "house",
    "safe",  "money",    "gun",     "need",     "now",    "follow",  "me",     "shoot",
    "gang",  "turf",     "mission", "passed",   "failed", "respect", "street", "boss",
    "deal",  "truck",    "boat",    "plane",    "fly",    "meet",    "at",     "bar",
    "club",  "wait",     "here",    "for",      "him",    "her",     "them",   "we",
    "got",   "a",        "problem", "take",     "this",   "package", "down",   "town",
    "lose",  "your",     "wanted",  "level",    "find",   "some",    "wheels", "hurry",
    "up",    "they",     "know",    "where",    "is",     "what",    "did",    "say",
    "don't", "trust",    "anyone",  "keep",     "eyes",   "open",    "watch",  "out",
    "right", "left",     "turn",    "around",   "stop",   "bike",    "ride",   "with",
    "crew",  "brother",  "listen",  "like",     "it",     "never",   "again",  "back",
    "off",   "cash",     "bag",     "hospital", "ammo",   "armor",   "health", "race",
    "win",   "lost",     "time",    "run",      "chase",  "enemy",   "van",    "warehouse",
    "dock",  "ship",     "crate",   "deliver",  "job",    "done",    "good",   "work",
    "see",   "tomorrow", "call",    "phone",    "later",  "okay",
};

// Words with letters of the upper half, as Windows-1252 bytes.
constexpr std::array latinWords = {
    "caf\xE9",
    "se\xF1or",
    "\xFC"
    "ber",
    "M\xFCller",
    "d\xE9j\xE0",
    "Jos\xE9",
    "fianc\xE9"
    "e",
    "na\xEFve",
    "r\xE9sum\xE9",
    "Z\xFCrich",
    "J\xFCrgen",
    "cr\xE8me",
    "fa\xE7"
    "ade",
    "gar\xE7on",
    "Fran\xE7ois",
    "\xE9t\xE9",
    "m\xFC"
    "de",
    "gr\xFC\xDF"
    "e",
};

// "." is listed three times, so it ends three texts in seven; the empty ending leaves a text
// without punctuation.
constexpr std::array endings = {".", ".", ".", "!", "?", "", "..."};

} // namespace

// Each call advances the state by a fixed step and mixes the result, so the same state always
// gives the same number.
std::uint64_t BenchRandom::next()
{
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int BenchRandom::between(int low, int high)
{
    // The range holds high - low + 1 values: between(2, 8) takes below(7), which is 0 to 6, and
    // returns 2 to 8.
    return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
}

const char *FxtGenerator::pick(const char *const *words, std::size_t count)
{
    return words[m_random.below(count)];
}

// Keys in the styles of real text tables: BRIEF3_7B, INTRO_12, MSN123456_a.
QByteArray FxtGenerator::makeKey()
{
    // style runs from 0 to 99, so the three key styles come up 40, 25 and 35 times in a hundred.
    const std::uint64_t style = m_random.below(100);
    if (style < 40) {
        QByteArray key = pick(keyPrefixes.data(), keyPrefixes.size());
        // Prefix BRIEF, digit 3, number 7 and letter B give BRIEF3_7B; the letter is added seven
        // times in ten.
        key += QByteArray::number(m_random.between(1, 9)) + '_' +
               QByteArray::number(m_random.between(1, 999));
        if (m_random.chance(70))
            key += static_cast<char>('A' + m_random.below(26));
        return key;
    }
    if (style < 65) {
        return QByteArray(pick(keyPrefixes.data(), keyPrefixes.size())) + '_' +
               QByteArray::number(m_random.between(1, 9999));
    }
    // The remaining style: a short prefix, six digits, '_' and a lower-case letter, as in
    // MSN123456_a.
    return QByteArray(pick(shortPrefixes.data(), shortPrefixes.size())) +
           QByteArray::number(m_random.between(100000, 999999)) + '_' +
           static_cast<char>('a' + m_random.below(26));
}

QByteArray FxtGenerator::makeUniqueKey(QSet<QByteArray> &taken)
{
    for (;;) {
        QByteArray key = makeKey();
        // The set holds lower-cased keys, so two keys that differ only in case count as the same;
        // on a clash a whole new key is drawn.
        const QByteArray folded = key.toLower(); // keys are ASCII
        if (!taken.contains(folded)) {
            taken.insert(folded);
            return key;
        }
    }
}

QByteArray FxtGenerator::makeText()
{
    // Two to eight words, each one a Windows-1252 word three times in a hundred, else a plain one.
    const int words = m_random.between(2, 8);
    QByteArray text;
    text.reserve(64);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += ' ';
        text += m_random.chance(3) ? pick(latinWords.data(), latinWords.size())
                                   : pick(plainWords.data(), plainWords.size());
    }
    // Only an ASCII lower-case first letter is raised; a text that opens with a byte of the upper
    // half is left as it is.
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + pick(endings.data(), endings.size());
}

QByteArray FxtGenerator::generate(qsizetype entries)
{
    QSet<QByteArray> taken;
    taken.reserve(entries);
    // Every line, break included, is built here before the shuffle below reorders them.
    std::vector<QByteArray> lines(static_cast<std::size_t>(entries));
    for (QByteArray &line : lines)
        line = makeUniqueKey(taken) + ' ' + makeText() + FxtFormat::lineBreak.toByteArray();
    // Fisher-Yates with our own generator: std::shuffle differs between
    // standard libraries.
    for (std::size_t i = lines.size(); i > 1; --i)
        std::swap(lines[i - 1], lines[m_random.below(i)]);

    QByteArray content;
    // An estimate of about 42 bytes a line plus room for the header; the content may still grow
    // past it.
    content.reserve(entries * 42 + 128);
    // Two header lines and an empty line come before the entries; countEntries() subtracts these
    // three.
    content += FxtFormat::headerLine1.toByteArray() + FxtFormat::lineBreak.toByteArray();
    content += FxtFormat::headerLine2.toByteArray() + FxtFormat::lineBreak.toByteArray();
    content += FxtFormat::lineBreak.toByteArray();
    for (const QByteArray &line : lines)
        content += line;
    return content;
}

qsizetype FxtGenerator::countEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray content = file.readAll();
    if (!content.startsWith(FxtFormat::headerLine1))
        return -1;
    const char *data = content.constData();
    qsizetype lines = 0;
    // Each turn finds the next LF and moves past it, so lines counts every line that ends in a
    // break, the header and the empty line included.
    for (qsizetype at = 0; at < content.size(); ++lines) {
        const void *lf =
            std::memchr(data + at, '\n', static_cast<std::size_t>(content.size() - at));
        if (!lf)
            return -1; // every line of ours ends with a break
        at = static_cast<const char *>(lf) - data + 1;
    }
    // A file of 1000 entries has 1003 lines and gives 1000.
    return lines - 3; // the two header lines and the empty line
}

QString FxtGenerator::ensureFile(const QString &folder, qsizetype entries, std::uint64_t seed,
                                 bool *reused)
{
    QDir().mkpath(folder);
    // Version 1, seed 42 and 1000 entries give glossmere-v1-seed42-1000.fxt.
    const QString path = QDir(folder).filePath(
        QStringLiteral("glossmere-v%1-seed%2-%3.fxt").arg(generatorVersion).arg(seed).arg(entries));
    *reused = QFileInfo::exists(path) && countEntries(path) == entries;
    if (*reused)
        return path;

    const QByteArray content =
        FxtGenerator(seed ^ static_cast<std::uint64_t>(entries)).generate(entries);
    // The content goes to a .part file first and takes the final name only once it is fully
    // written and flushed, so an interrupted run leaves no file under the final name.
    const QString partPath = path + QStringLiteral(".part");
    QFile file(partPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size() || !file.flush())
        qFatal("Cannot write %s: %s", qPrintable(partPath), qPrintable(file.errorString()));
    file.close();
    // QFile::rename does not replace an existing file, so the stale one is removed first.
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        qFatal("Cannot rename %s to %s", qPrintable(partPath), qPrintable(path));
    return path;
}

} // namespace glossmere
