/*
 * Checks MimeAppsList::withDefault, which takes the bytes of a mimeapps.list and returns them with
 * application/x-fxt set to glossmere.desktop. Each row pairs an input with the exact expected
 * output. Together the rows fix which lines are kept byte for byte, where the key is replaced or
 * added, and how later duplicates, a missing group and a missing final line end are handled.
 */
#include "mimeappslist.h"

#include <QTest>

namespace glossmere {

class TestMimeAppsList : public QObject
{
    Q_OBJECT

private slots:
    void setsTheDefault_data();
    void setsTheDefault();
};

void TestMimeAppsList::setsTheDefault_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const auto row = [](const char *name, const QByteArray &before, const QByteArray &after) {
        QTest::newRow(name) << before << after;
    };
    // Empty input gives a new group holding only the key.
    row("no file", "", "[Default Applications]\napplication/x-fxt=glossmere.desktop\n");
    // The whole line is replaced, so the old value's trailing semicolon goes too.
    row("another program's default is overwritten",
        "[Default Applications]\napplication/x-fxt=other.desktop;\n",
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\n");
    // The key is matched with the blanks around it trimmed, and the new line is written without
    // them.
    row("blanks around the key",
        "[Default Applications]\n  application/x-fxt = other.desktop\ntext/plain=vi.desktop\n",
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\ntext/plain=vi.desktop\n");
    // Only the first line with the key is replaced. Later ones are removed, even in a second
    // [Default Applications] group, whose header stays behind empty.
    row("later duplicates are dropped",
        "[Default Applications]\napplication/x-fxt=a.desktop\ntext/plain=vi.desktop\n"
        "application/x-fxt=b.desktop\n[Added Associations]\nx/y=z.desktop\n"
        "[Default Applications]\napplication/x-fxt=c.desktop\n",
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\ntext/plain=vi.desktop\n"
        "[Added Associations]\nx/y=z.desktop\n[Default Applications]\n");
    // CRLF line ends are kept as they are. The new key is added after the group's last line and
    // before the blank line that comes before the next group, and it ends in a plain newline.
    row("other groups and lines stay",
        "# mine\n[Added Associations]\napplication/x-fxt=other.desktop;\n\n"
        "[Default Applications]\r\ntext/plain=vi.desktop\r\n\n[Removed Associations]\n"
        "image/png=gimp.desktop\n",
        "# mine\n[Added Associations]\napplication/x-fxt=other.desktop;\n\n"
        "[Default Applications]\r\ntext/plain=vi.desktop\r\napplication/x-fxt=glossmere.desktop\n"
        "\n[Removed Associations]\nimage/png=gimp.desktop\n");
    // The key must match exactly, so x-fxt2 does not count, and a commented-out line is not a key.
    row("a similar type is another key",
        "[Default Applications]\napplication/x-fxt2=a.desktop\n# application/x-fxt=b.desktop\n",
        "[Default Applications]\napplication/x-fxt2=a.desktop\n# application/x-fxt=b.desktop\n"
        "application/x-fxt=glossmere.desktop\n");
    // A missing group goes at the end, after a final line end is added and then a blank line.
    row("group added at the end", "[Added Associations]\ntext/plain=vi.desktop",
        "[Added Associations]\ntext/plain=vi.desktop\n\n"
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\n");
    // A header without a line end gets one before the new key.
    row("empty group, no final line end", "[Default Applications]",
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\n");
    // When a line is only replaced, the missing final line end stays missing.
    row("replacing keeps a missing final line end",
        "[Default Applications]\napplication/x-fxt=a.desktop\ntext/plain=vi.desktop",
        "[Default Applications]\napplication/x-fxt=glossmere.desktop\ntext/plain=vi.desktop");
}

void TestMimeAppsList::setsTheDefault()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(MimeAppsList::withDefault(before, "application/x-fxt", "glossmere.desktop"), after);
}

} // namespace glossmere

QTEST_APPLESS_MAIN(glossmere::TestMimeAppsList)
#include "tst_mimeappslist.moc"
