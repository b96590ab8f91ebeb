/*
 * Checks FxtFileName::withFxtExtension against a table of paths, each row pairing an input with
 * the name expected once the last component's extension is replaced by, or given, ".fxt". The rows
 * cover dots in folder names under both slash styles, drive prefixes and network shares, where the
 * only dot that counts is one in the text after the final separator. Each row is checked twice:
 * once against its input, and once against its own expected name, so a result that is fed back in
 * stays unchanged.
 */
#include "fxtfilename.h"

#include <QTest>

using namespace glossmere;

class TestFxtFileName : public QObject
{
    Q_OBJECT

private slots:
    void withFxtExtension_data();
    void withFxtExtension();
};

void TestFxtFileName::withFxtExtension_data()
{
    // "path" is the input handed to withFxtExtension; "named" is the exact string it must return.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    QTest::newRow("extension replaced") << "notes.txt"
                                        << "notes.fxt";
    QTest::newRow("extension added") << "notes"
                                     << "notes.fxt";
    QTest::newRow("already .fxt") << "notes.fxt"
                                  << "notes.fxt";
    // The expected name is lower case, so an existing ".FXT" is rewritten rather than left as it
    // was found.
    QTest::newRow("another case of .fxt") << "notes.FXT"
                                          << "notes.fxt";
    QTest::newRow("only the last extension") << "a.b.txt"
                                             << "a.b.fxt";
    QTest::newRow("ending in a dot") << "a."
                                     << "a.fxt";
    // A leading dot starts the extension, so ".hidden" has an empty base and comes back as ".fxt".
    QTest::newRow("a name that is all extension") << ".hidden"
                                                  << ".fxt";
    QTest::newRow("a dot in a folder name") << "my.dir/notes"
                                            << "my.dir/notes.fxt";
    QTest::newRow("absolute, a dot in a folder name") << "/tmp/a.b/c"
                                                      << "/tmp/a.b/c.fxt";
    QTest::newRow("absolute with an extension") << "/tmp/a.b/c.txt"
                                                << "/tmp/a.b/c.fxt";
    // The dot in "x.y" sits before the last "/", so only ".hidden" is treated as the extension.
    QTest::newRow("hidden file in a dotted folder") << "/tmp/x.y/.hidden"
                                                    << "/tmp/x.y/.fxt";
    QTest::newRow("Windows folders") << "C:\\my.dir\\notes"
                                     << "C:\\my.dir\\notes.fxt";
    QTest::newRow("Windows, extension replaced") << "C:\\my.dir\\notes.txt"
                                                 << "C:\\my.dir\\notes.fxt";
    // A backslash separates components even on its own, so "a.b" is a folder name here and not an
    // extension.
    QTest::newRow("a backslash after a dotted part") << "a.b\\c"
                                                     << "a.b\\c.fxt";
    QTest::newRow("drive-relative") << "C:notes"
                                    << "C:notes.fxt";
    // After a drive prefix with no separator, the extension is still found and replaced.
    QTest::newRow("drive-relative with an extension") << "C:notes.txt"
                                                      << "C:notes.fxt";
    // The dot in the share name "share.x" comes before the final backslash, so it is not taken as
    // an extension.
    QTest::newRow("a network share") << "\\\\server\\share.x\\notes"
                                     << "\\\\server\\share.x\\notes.fxt";
    QTest::newRow("blanks kept") << "my notes.old.txt"
                                 << "my notes.old.fxt";
}

void TestFxtFileName::withFxtExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    QCOMPARE(FxtFileName::withFxtExtension(path), named);
    // The result already has the extension: applying the rule again keeps it.
    QCOMPARE(FxtFileName::withFxtExtension(named), named);
}

QTEST_MAIN(TestFxtFileName)
#include "tst_fxtfilename.moc"
