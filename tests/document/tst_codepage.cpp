/*
 * Tests CodePage, which switches among a set of single-byte Windows code pages, and
 * SystemCodePage, which picks a page from the locale. Each data-driven test selects a page with
 * CodePage::select and checks decoding, encoding, the refusal of text the page cannot hold, and
 * case folding against fixed rows. The selected page is shared state, so cleanup selects 1252
 * again after every test. The choice of page from LC_ALL, LC_CTYPE and LANG is checked by changing
 * those variables and then restoring them. The first-use race runs in fresh child processes of
 * this same binary, started with a private option that main handles before it builds the test
 * application.
 */
#include "codepage.h"
#include "systemcodepage.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace glossmere;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void firstUseFromManyThreadsAtOnce();
    void everyByteOfEveryPageSurvivesARoundTrip_data();
    void everyByteOfEveryPageSurvivesARoundTrip();
    void decodesTheLettersOfEachPage_data();
    void decodesTheLettersOfEachPage();
    void refusesWhatThePageCannotHold_data();
    void refusesWhatThePageCannotHold();
    void foldsTheLettersOfEachPage_data();
    void foldsTheLettersOfEachPage();
    void choosesThePageAsWindowsWould_data();
    void choosesThePageAsWindowsWould();
    void anUnknownPageChangesNothing();
    // QtTest runs this after every test function and after every data row, so a page selected by
    // one row is never the starting page of the next.
    void cleanup() { CodePage::select(1252); }
};

void TestCodePage::everyByteOfEveryPageSurvivesARoundTrip_data()
{
    QTest::addColumn<int>("page");
    // The rows come from CodePage::numbers(), so each page in the set is covered without a row
    // being written for it; the row name is the page number.
    for (int page : CodePage::numbers())
        QTest::newRow(qPrintable(QString::number(page))) << page;
}

void TestCodePage::everyByteOfEveryPageSurvivesARoundTrip()
{
    QFETCH(int, page);
    CodePage::select(page);
    // If select had not taken the page, the rest would test whatever page was selected before.
    QCOMPARE(CodePage::number(), page);
    QByteArray all;
    // The bytes are in order 0 to 255, so text.at(b) is the character of byte b.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = CodePage::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(CodePage::firstUnencodable(text), -1);
    // The encode must give back the very same bytes in the same order, which holds only because
    // the decode is one-to-one (checked below).
    QCOMPARE(CodePage::encode(text).value(), all);
    // Every byte decodes to a character of its own, never to "?" or U+FFFD.
    QSet<QChar> seen(text.begin(), text.end());
    QCOMPARE(seen.size(), 256);
    QVERIFY(!text.contains(QChar(0xFFFD)));
    // The question mark's own byte, 0x3F, accounts for the one '?', so no byte decodes to it as a
    // placeholder.
    QCOMPARE(text.count(u'?'), 1); // the question mark's own byte
    // The ASCII half is ASCII on every page.
    for (int b = 0; b < 0x80; ++b)
        QCOMPARE(text.at(b).unicode(), char16_t(b));
}

void TestCodePage::decodesTheLettersOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    // Undefined bytes decode to a character of their own: either the C1 control of the same value
    // (0x81 to U+0081) or, on 1253, a private-use character (0xAA to U+F7AA).
    QTest::newRow("1252 euro") << 1252 << 0x80 << 0x20AC;
    QTest::newRow("1252 S caron") << 1252 << 0x8A << 0x0160;
    QTest::newRow("1252 right quote") << 1252 << 0x92 << 0x2019;
    QTest::newRow("1252 Y diaeresis") << 1252 << 0x9F << 0x0178;
    QTest::newRow("1252 E acute") << 1252 << 0xC9 << 0x00C9;
    QTest::newRow("1252 undefined 81 is its C1 control") << 1252 << 0x81 << 0x0081;
    QTest::newRow("1252 undefined 9D is its C1 control") << 1252 << 0x9D << 0x009D;
    QTest::newRow("1251 A") << 1251 << 0xC0 << 0x0410;
    QTest::newRow("1251 ya") << 1251 << 0xFF << 0x044F;
    QTest::newRow("1251 undefined 98") << 1251 << 0x98 << 0x0098;
    QTest::newRow("1250 L stroke") << 1250 << 0xA3 << 0x0141;
    QTest::newRow("1250 z dot") << 1250 << 0xBF << 0x017C;
    QTest::newRow("1253 Alpha") << 1253 << 0xC1 << 0x0391;
    QTest::newRow("1253 final sigma") << 1253 << 0xF2 << 0x03C2;
    QTest::newRow("1253 undefined AA takes a private character") << 1253 << 0xAA << 0xF7AA;
    QTest::newRow("1254 I dot") << 1254 << 0xDD << 0x0130;
    QTest::newRow("1254 dotless i") << 1254 << 0xFD << 0x0131;
    QTest::newRow("1255 alef") << 1255 << 0xE0 << 0x05D0;
    QTest::newRow("1256 alef") << 1256 << 0xC7 << 0x0627;
    QTest::newRow("1257 A ogonek") << 1257 << 0xC0 << 0x0104;
    QTest::newRow("1258 d stroke") << 1258 << 0xF0 << 0x0111;
    QTest::newRow("874 ko kai") << 874 << 0xA1 << 0x0E01;
}

void TestCodePage::decodesTheLettersOfEachPage()
{
    QFETCH(int, page);
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    CodePage::select(page);
    // Each row checks both directions: encodeChar of the code point must give the same byte back.
    QCOMPARE(int(CodePage::decodeByte(static_cast<unsigned char>(byte)).unicode()), codePoint);
    QCOMPARE(int(CodePage::encodeChar(char32_t(codePoint)).value()), byte);
}

void TestCodePage::refusesWhatThePageCannotHold_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // The position is the UTF-16 index of the first character the page cannot hold, or -1 for
    // none. U+0080 is refused on 1252 because decodesTheLettersOfEachPage maps byte 0x80 to the
    // euro sign there. In "a" plus an emoji the position is 1, where the surrogate pair begins.
    QTest::newRow("1252 plain") << 1252 << QStringLiteral("Hello \u00c4\u00d6\u00dc \u20ac") << -1;
    QTest::newRow("1252 Cyrillic") << 1252 << QStringLiteral("ab\u0414c") << 2;
    QTest::newRow("1252 C1 control 80") << 1252 << QString(QChar(0x80)) << 0;
    QTest::newRow("1252 emoji") << 1252 << QStringLiteral("a\U0001F600") << 1;
    QTest::newRow("1252 CJK") << 1252 << QStringLiteral("\u65e5\u672c") << 0;
    QTest::newRow("1251 Cyrillic")
        << 1251 << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442") << -1;
    QTest::newRow("1251 Greek") << 1251 << QStringLiteral("\u0414\u03a3") << 1;
    QTest::newRow("1251 E acute") << 1251 << QStringLiteral("\u00e9") << 0;
    QTest::newRow("1253 Greek") << 1253
                                << QStringLiteral(
                                       "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1")
                                << -1;
    QTest::newRow("1250 Polish") << 1250 << QStringLiteral("\u0141\u00f3d\u017a") << -1;
    // U+F7AA comes from byte 0xAA on 1253 but is refused on 1252: a private character encodes only
    // on the page that decodes a byte to it.
    QTest::newRow("a private character no page byte stands for")
        << 1252 << QString(QChar(0xF7AA)) << 0;
}

void TestCodePage::refusesWhatThePageCannotHold()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(int, position);
    CodePage::select(page);
    QCOMPARE(CodePage::firstUnencodable(text), position);
    // encode succeeds exactly when firstUnencodable finds nothing.
    QCOMPARE(CodePage::encode(text).has_value(), position < 0);
}

void TestCodePage::foldsTheLettersOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    // Each row holds two strings of the page and whether equalsIgnoringCase counts their encoded
    // bytes as the same.
    QTest::newRow("1252 ascii") << 1252 << "MSN_Key1"
                                << "msn_kEY1" << true;
    QTest::newRow("1252 E acute") << 1252 << "CAF\u00c9"
                                  << "caf\u00e9" << true;
    QTest::newRow("1252 S caron") << 1252 << "\u0160p"
                                  << "\u0161P" << true;
    QTest::newRow("1252 OE") << 1252 << "\u0152uvre"
                             << "\u0153uvre" << true;
    QTest::newRow("1252 Y diaeresis") << 1252 << "\u0178"
                                      << "\u00ff" << true;
    QTest::newRow("1252 thorn") << 1252 << "\u00de"
                                << "\u00fe" << true;
    QTest::newRow("1252 times is no letter") << 1252 << "\u00d7"
                                             << "\u00f7" << false;
    QTest::newRow("1252 sharp s stays") << 1252 << "\u00df"
                                        << "ss" << false;
    QTest::newRow("1252 different") << 1252 << "KEY1"
                                    << "KEY2" << false;
    // ASCII '[' and '{' are 0x20 apart, as 'A' and 'a' are, yet they must not fold together.
    QTest::newRow("1252 brackets are no letters") << 1252 << "["
                                                  << "{" << false;
    QTest::newRow("1251 privet") << 1251 << "\u041f\u0420\u0418\u0412\u0415\u0422"
                                 << "\u043f\u0440\u0438\u0432\u0435\u0442" << true;
    QTest::newRow("1251 Yo") << 1251 << "\u0401"
                             << "\u0451" << true;
    QTest::newRow("1251 Ukrainian Yi") << 1251 << "\u0407"
                                       << "\u0457" << true;
    QTest::newRow("1250 L stroke") << 1250 << "\u0141\u00f3d\u017a"
                                   << "\u0142\u00d3D\u0179" << true;
    QTest::newRow("1250 R caron") << 1250 << "\u0158"
                                  << "\u0159" << true;
    QTest::newRow("1253 sigma and capital") << 1253 << "\u03a3"
                                            << "\u03c3" << true;
    // Final sigma and capital sigma fold to the same value, as sigma and capital sigma do.
    QTest::newRow("1253 final sigma") << 1253 << "\u03c2"
                                      << "\u03a3" << true;
    QTest::newRow("1253 Alpha with tonos") << 1253 << "\u0386"
                                           << "\u03ac" << true;
    QTest::newRow("1254 G breve") << 1254 << "\u011e"
                                  << "\u011f" << true;
    QTest::newRow("1254 plain I and i") << 1254 << "I"
                                        << "i" << true;
    QTest::newRow("1254 dotted I is no i") << 1254 << "\u0130"
                                           << "i" << false;
    QTest::newRow("1254 dotless i is no I") << 1254 << "\u0131"
                                            << "I" << false;
    QTest::newRow("1257 S caron") << 1257 << "\u0160"
                                  << "\u0161" << true;
    QTest::newRow("1258 A breve") << 1258 << "\u0102"
                                  << "\u0103" << true;
    QTest::newRow("1255 letters have no case") << 1255 << "\u05d0"
                                               << "\u05d1" << false;
    // Thai letters have no case, but the ASCII half of 874 still folds.
    QTest::newRow("874 ascii still folds") << 874 << "ABC"
                                           << "abc" << true;
}

void TestCodePage::foldsTheLettersOfEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    CodePage::select(page);
    // value() needs both strings to be encodable on the page; every row uses only characters of
    // its own page.
    QCOMPARE(CodePage::equalsIgnoringCase(CodePage::encode(a).value(), CodePage::encode(b).value()),
             equal);
}

void TestCodePage::choosesThePageAsWindowsWould_data()
{
    // A locale string as the LC_* variables hold it, and the page expected for it; an empty string
    // stands for an unset variable. Rows show that the language decides the page and the codeset
    // does not: pl_PL.ISO-8859-2 gives 1250 by its language, and en_US.UTF-8 gives 1252. For sr
    // the modifier chooses between 1251 and 1250, and a language with a multi-byte page, or one
    // outside the table, gives 1252.
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("page");
    QTest::newRow("unset") << QByteArray() << 1252;
    QTest::newRow("C") << QByteArray("C") << 1252;
    QTest::newRow("POSIX") << QByteArray("POSIX") << 1252;
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << 1252;
    QTest::newRow("en_US.UTF-8") << QByteArray("en_US.UTF-8") << 1252;
    QTest::newRow("de_DE@euro") << QByteArray("de_DE@euro") << 1252;
    QTest::newRow("ru_RU.UTF-8") << QByteArray("ru_RU.UTF-8") << 1251;
    QTest::newRow("uk_UA") << QByteArray("uk_UA") << 1251;
    QTest::newRow("sr_RS") << QByteArray("sr_RS") << 1251;
    QTest::newRow("sr_RS@cyrillic") << QByteArray("sr_RS@cyrillic") << 1251;
    QTest::newRow("sr_RS@latin") << QByteArray("sr_RS@latin") << 1250;
    QTest::newRow("pl_PL.ISO-8859-2") << QByteArray("pl_PL.ISO-8859-2") << 1250;
    QTest::newRow("cs") << QByteArray("cs") << 1250;
    QTest::newRow("el_GR.UTF-8") << QByteArray("el_GR.UTF-8") << 1253;
    QTest::newRow("tr_TR") << QByteArray("tr_TR") << 1254;
    QTest::newRow("he_IL") << QByteArray("he_IL") << 1255;
    QTest::newRow("fa_IR") << QByteArray("fa_IR") << 1256;
    QTest::newRow("lt_LT") << QByteArray("lt_LT") << 1257;
    QTest::newRow("vi_VN") << QByteArray("vi_VN") << 1258;
    QTest::newRow("th_TH") << QByteArray("th_TH") << 874;
    QTest::newRow("ja_JP, a multi-byte page") << QByteArray("ja_JP.UTF-8") << 1252;
    QTest::newRow("a language outside the table") << QByteArray("xx_YY") << 1252;
}

void TestCodePage::choosesThePageAsWindowsWould()
{
    QFETCH(QByteArray, locale);
    QFETCH(int, page);
    // forLocale depends only on its argument, so it is checked before any variable is changed.
    QCOMPARE(SystemCodePage::forLocale(locale), page);
    // The variables in their order: LC_ALL over LC_CTYPE over LANG. On
    // Windows the page is the system's own (GetACP), whatever they say.
    const int systemPage = SystemCodePage::number();
    // The three values are saved so that the test leaves the environment as it found it.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_CTYPE"), qgetenv("LANG")};
    qunsetenv("LC_ALL");
    qputenv("LC_CTYPE", locale);
    // LANG is el_GR so that an empty LC_CTYPE falls through to it: the "unset" row expects 1253
    // here, not the 1252 that forLocale gives for an empty string.
    qputenv("LANG", "el_GR");
#ifdef Q_OS_WIN
    QCOMPARE(SystemCodePage::number(), systemPage);
    qputenv("LC_ALL", "ru_RU");
    QCOMPARE(SystemCodePage::number(), systemPage);
#else
    Q_UNUSED(systemPage);
    QCOMPARE(SystemCodePage::number(), locale.isEmpty() ? 1253 : page);
    qputenv("LC_ALL", "ru_RU");
    // LC_ALL overrides both LC_CTYPE and LANG.
    QCOMPARE(SystemCodePage::number(), 1251);
#endif
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; ++i) {
        // qgetenv returns a null array for an unset variable, which tells "was unset" apart from
        // "was set to an empty string".
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

void TestCodePage::anUnknownPageChangesNothing()
{
    // 932 is not supported, so selecting it leaves 1251 selected.
    CodePage::select(1251);
    CodePage::select(932);
    QCOMPARE(CodePage::number(), 1251);
    QVERIFY(!CodePage::isSupported(932));
    QVERIFY(!CodePage::isSupported(65001));
}

namespace {

// main looks for this option before QCoreApplication and QTest see the arguments.
const char firstUseOption[] = "--first-use-from-threads";

// In a process that has not used the page yet: threads that all use it
// for the first time at once, as the halves of a file's read do while the
// window starts, must all get the one page, and not crash building it.
int useForTheFirstTimeFromThreads()
{
    // The latch releases all eight threads only once every one of them has arrived, so their first
    // calls start as nearly together as possible.
    constexpr int count = 8;
    std::latch start(count);
    std::vector<int> numbers(count);
    std::vector<const void *> tables(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Equal addresses show that every thread got the same fold table, not one that each
            // thread built for itself.
            tables[std::size_t(i)] = &CodePage::foldTable();
            numbers[std::size_t(i)] = CodePage::number();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 1; i < count; ++i) {
        if (numbers[std::size_t(i)] != numbers[0] || tables[std::size_t(i)] != tables[0])
            return 1;
    }
    // The exit code is 0 only when all threads agree and the table built under contention folds
    // 'A' to 'a'.
    return CodePage::foldCase('A') == 'a' ? 0 : 1;
}

} // namespace

// A first use happens once a process: each try is a process of its own.
void TestCodePage::firstUseFromManyThreadsAtOnce()
{
    // One run may not hit the race, so the test tries 30 times, each in a new process whose use of
    // the page really is its first.
    for (int run = 0; run < 30; ++run) {
        QProcess probe;
        probe.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(firstUseOption)});
        // waitForFinished gives up after its default of 30 seconds and then returns false.
        QVERIFY(probe.waitForFinished());
        // A crash while building the page shows as CrashExit and fails the run here.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
    }
}

int main(int argc, char *argv[])
{
    // The child runs only the probe and returns its result as the exit code, without creating the
    // application or running any test.
    if (argc == 2 && qstrcmp(argv[1], firstUseOption) == 0)
        return useForTheFirstTimeFromThreads();
    QCoreApplication application(argc, argv);
    TestCodePage test;
    // This lets QFINDTESTDATA find files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_codepage.moc"
