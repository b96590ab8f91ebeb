/*
 * Tests Cp1252, a fixed codec for Windows code page 1252: the round trip of all 256 bytes, the
 * decoding of the upper half, the position of the first character it cannot hold, and case
 * folding. Nothing is selected beforehand; the functions are called directly, so no QApplication
 * and no cleanup are needed.
 */
#include "cp1252.h"

#include <QTest>

using namespace glossmere;

class TestCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip();
    void decodesTheUpperHalf_data();
    void decodesTheUpperHalf();
    void refusesWhatItCannotHold_data();
    void refusesWhatItCannotHold();
    void foldsLettersOfTheCodePage_data();
    void foldsLettersOfTheCodePage();
};

void TestCp1252::everyByteSurvivesARoundTrip()
{
    // All byte values from 0 to 255, in order, so that the decoded text matches byte by byte.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = Cp1252::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(Cp1252::firstUnencodable(text), -1);
    QCOMPARE(Cp1252::encode(text).value(), all);
    // Every byte decodes to a different character.
    QSet<QChar> seen(text.begin(), text.end());
    // 256 distinct characters means the undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep
    // characters of their own, so even they survive the round trip.
    QCOMPARE(seen.size(), 256);
}

void TestCp1252::decodesTheUpperHalf_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("undefined 81") << 0x81 << 0x0081;
    QTest::newRow("S caron") << 0x8A << 0x0160;
    QTest::newRow("undefined 8D") << 0x8D << 0x008D;
    QTest::newRow("undefined 8F") << 0x8F << 0x008F;
    QTest::newRow("undefined 90") << 0x90 << 0x0090;
    QTest::newRow("right quote") << 0x92 << 0x2019;
    QTest::newRow("em dash") << 0x97 << 0x2014;
    QTest::newRow("undefined 9D") << 0x9D << 0x009D;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("nbsp") << 0xA0 << 0x00A0;
    QTest::newRow("E acute") << 0xC9 << 0x00C9;
    QTest::newRow("y diaeresis") << 0xFF << 0x00FF;
}

void TestCp1252::decodesTheUpperHalf()
{
    QFETCH(int, byte);
    QFETCH(int, codePoint);
    QCOMPARE(Cp1252::decodeByte(static_cast<unsigned char>(byte)).unicode(), codePoint);
    QCOMPARE(int(Cp1252::encodeChar(char32_t(codePoint)).value()), byte);
}

void TestCp1252::refusesWhatItCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("plain") << QStringLiteral("Hello ÄÖÜ €") << -1;
    QTest::newRow("cyrillic") << QStringLiteral("abДc") << 2;
    QTest::newRow("C1 control 80") << QString(QChar(0x80)) << 0;
    // U+009E is refused at position 1, after the "x", unlike U+0081, which decodesTheUpperHalf
    // accepts as the character of an undefined byte.
    QTest::newRow("C1 control 9E") << QStringLiteral("x") + QChar(0x9E) << 1;
    // The position is 1, the UTF-16 index where the emoji's surrogate pair begins.
    QTest::newRow("emoji") << QStringLiteral("a😀") << 1;
    QTest::newRow("CJK") << QStringLiteral("日本") << 0;
}

void TestCp1252::refusesWhatItCannotHold()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(Cp1252::firstUnencodable(text), position);
    QCOMPARE(Cp1252::encode(text).has_value(), position < 0);
}

void TestCp1252::foldsLettersOfTheCodePage_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("ascii") << "MSN_Key1" << "msn_kEY1" << true;
    QTest::newRow("E acute") << "CAFÉ" << "café" << true;
    QTest::newRow("S caron") << "Šp" << "šP" << true;
    QTest::newRow("OE") << "Œuvre" << "œuvre" << true;
    QTest::newRow("Z caron") << "Ž" << "ž" << true;
    QTest::newRow("Y diaeresis") << "Ÿ" << "ÿ" << true;
    QTest::newRow("Thorn") << "Þ" << "þ" << true;
    QTest::newRow("times is no letter") << "×" << "÷" << false;
    // The fold works byte by byte and never expands, so the single byte of ß does not equal the
    // two bytes of "ss".
    QTest::newRow("sharp s stays") << "ß" << "ss" << false;
    QTest::newRow("different") << "KEY1" << "KEY2" << false;
    QTest::newRow("brackets are not letters") << "[" << "{" << false;
}

void TestCp1252::foldsLettersOfTheCodePage()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // value() needs both strings to be encodable; every row uses only characters of the code page.
    QCOMPARE(Cp1252::equalsIgnoringCase(Cp1252::encode(a).value(), Cp1252::encode(b).value()), equal);
}

QTEST_APPLESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
