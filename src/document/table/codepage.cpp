/*
 * Builds each supported page's tables once, from what the system converter makes of each byte, and
 * keeps them for the program's life. The page in use is read through an atomic pointer that
 * select() sets or that loadCurrent() sets on first use. Decoding maps each byte through a
 * 256-entry table. Encoding looks up each UTF-16 unit in a 65536-entry table, where noByte marks a
 * unit the page cannot hold. Case-insensitive comparison maps bytes through a 256-byte fold table
 * derived from the other two.
 */
#include "codepage.h"

#include "codepageconverter.h"
#include "systemcodepage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace glossmere {

namespace {

// The character an undefined byte stands for: one the page never uses.
char16_t undefinedByte(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return char16_t(byte); // the C1 control of the same value
    // For example, an undefined byte 0xA5 decodes to U+F7A5.
    return char16_t(0xF700 + byte);
}

} // namespace

const std::vector<int> &CodePage::numbers()
{
    static const std::vector<int> all{874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    return all;
}

bool CodePage::isSupported(int number)
{
    const std::vector<int> &all = numbers();
    return std::find(all.begin(), all.end(), number) != all.end();
}

QString CodePage::name(int number)
{
    static const std::map<int, const char *> names{
        {874, "Thai"},    {1250, "Central European"}, {1251, "Cyrillic"}, {1252, "Western"},
        {1253, "Greek"},  {1254, "Turkish"},          {1255, "Hebrew"},   {1256, "Arabic"},
        {1257, "Baltic"}, {1258, "Vietnamese"}};
    const auto found = names.find(number);
    return found == names.end() ? QString() : QString::fromLatin1(found->second);
}

namespace {

std::mutex &pagesLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

const CodePage::Page &CodePage::page(int number)
{
    // Pages live behind unique_ptr, so the references handed out stay valid as the map grows.
    static std::map<int, std::unique_ptr<Page>> built;
    // The lock covers the whole build, so a second caller for the same number waits rather than
    // seeing a half-filled page.
    const std::lock_guard<std::mutex> lock(pagesLock());
    std::unique_ptr<Page> &slot = built[number];
    if (slot)
        return *slot;
    slot = std::make_unique<Page>();
    Page &made = *slot;
    // Every UTF-16 unit starts unencodable; only the bytes taken below map back.
    made.encode.assign(0x10000, noByte);
    const auto characters = CodePageConverter::decodeEachByte(number);
    std::array<bool, 256> defined{};
    auto take = [&](unsigned char byte, char16_t ch) {
        made.decode[byte] = ch;
        made.encode[ch] = byte;
        defined[byte] = true;
    };
    // A character outside the BMP, or one an earlier byte already decodes
    // to, would not come back as its byte: such a byte counts as undefined.
    for (int b = 0; b < 256; ++b) {
        const auto decoded = characters[static_cast<std::size_t>(b)];
        // The first byte that decodes to a character keeps it. A later byte with the same
        // character is left to the undefined pass.
        if (decoded && *decoded < 0x10000 && made.encode[*decoded] == noByte)
            take(static_cast<unsigned char>(b), char16_t(*decoded));
    }
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (defined[byte])
            continue;
        const char16_t ch = undefinedByte(byte);
        // If a defined byte already decodes to the C1 control, the private-use character is used
        // instead, so no two bytes share a character.
        take(byte, made.encode[ch] == noByte ? ch : char16_t(0xF700 + byte));
    }
    for (int b = 0; b < 256; ++b) {
        // Folds the byte's character and encodes the result. A byte whose folded character the
        // page lacks folds to itself. In 1252, 0xC9 (É) folds to é and so to 0xE9.
        const char16_t folded = QChar::toCaseFolded(made.decode[b]);
        const std::uint16_t to = made.encode[folded];
        made.fold[b] =
            to == noByte ? static_cast<unsigned char>(b) : static_cast<unsigned char>(to);
    }
    made.foldsLikeAscii = true;
    made.keepsAscii = true;
    for (int b = 0; b < 128; ++b) {
        const int lower = b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
        // One byte below 0x80 that folds or maps differently from ASCII clears the matching flag
        // for the whole page.
        made.foldsLikeAscii = made.foldsLikeAscii && made.fold[b] == lower;
        made.keepsAscii = made.keepsAscii && made.decode[b] == b && made.encode[b] == b;
    }
    return made;
}

void CodePage::select(int number)
{
    if (!isSupported(number))
        return;
    const Page &selected = page(number);
    // The number is stored before the release of the pointer. A reader that acquires the pointer,
    // as number() does through current(), then sees this number or a later one.
    s_number.store(number, std::memory_order_relaxed);
    s_current.store(&selected, std::memory_order_release);
}

int CodePage::number()
{
    // Forces the first choice of page, so s_number is set before it is read.
    current();
    return s_number.load(std::memory_order_relaxed);
}

const CodePage::Page &CodePage::loadCurrent()
{
    // Once: two first uses at once must not both choose.
    static std::once_flag chosen;
    std::call_once(chosen, [] {
        // select() ran before this first use, and its choice stands.
        if (s_current.load(std::memory_order_acquire))
            return; // selected meanwhile
        const int system = SystemCodePage::number();
        // An unsupported system page falls back to 1252.
        select(isSupported(system) ? system : 1252);
    });
    return *s_current.load(std::memory_order_acquire);
}

QChar CodePage::decodeByte(unsigned char byte)
{
    return QChar(current().decode[byte]);
}

QString CodePage::decode(QByteArrayView bytes)
{
    const Page &p = current();
    // One character per byte, so the size is known before decoding.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (char c : bytes)
        *out++ = QChar(p.decode[static_cast<unsigned char>(c)]);
    return result;
}

std::optional<unsigned char> CodePage::encodeChar(char32_t ch)
{
    // The encode table covers only the BMP, so larger characters have no byte.
    if (ch >= 0x10000)
        return std::nullopt;
    const std::uint16_t byte = current().encode[ch];
    if (byte == noByte)
        return std::nullopt;
    return static_cast<unsigned char>(byte);
}

qsizetype CodePage::firstUnencodable(QStringView text)
{
    const Page &p = current();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate (half of a character outside the BMP) is never held.
        if (p.encode[text[i].unicode()] == noByte)
            return i;
    }
    return -1;
}

std::optional<QByteArray> CodePage::encode(QStringView text)
{
    const Page &p = current();
    // One byte per character. The partly filled buffer is dropped at the first character the page
    // lacks.
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (QChar ch : text) {
        const std::uint16_t byte = p.encode[ch.unicode()];
        if (byte == noByte)
            return std::nullopt;
        *out++ = static_cast<char>(byte);
    }
    return result;
}

bool CodePage::equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    // Folding maps one byte to one byte, so texts of different lengths never match.
    if (a.size() != b.size())
        return false;
    const Page &p = current();
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (p.fold[static_cast<unsigned char>(a[i])] != p.fold[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

} // namespace glossmere
