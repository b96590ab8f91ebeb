/*
 * Checks the Exec line that DesktopExec::line builds for a program path with the field code %f,
 * and whether DesktopExec::isLaunchable accepts that path. The data function fills a table of
 * program, expected line and expected verdict, and the test function runs both calls on each row.
 * The rows cover paths left bare, paths put in double quotes with escaped characters, doubled
 * percent signs, and refused paths: control characters, relative and empty ones.
 */
#include "desktopexec.h"

#include <QTest>

namespace glossmere {

// The Exec lines are compared as they stand in the file. That they start
// the program at the path for real is checked through GIO in
// tst_xdgregistration.
class TestDesktopExec : public QObject
{
    Q_OBJECT

private slots:
    void quotesTheProgram_data();
    void quotesTheProgram();
};

void TestDesktopExec::quotesTheProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("launchable");
    // QTest streams values into the columns by position, so the order here must match the
    // addColumn calls above.
    const auto row = [](const char *name, const QString &program, const QString &line,
                        bool launchable) { QTest::newRow(name) << program << line << launchable; };
    row("plain, unquoted", u"/usr/bin/glossmere"_qs, u"/usr/bin/glossmere %f"_qs, true);
    row("equals and plus need no quotes", u"/opt/a=b+c,d/glossmere"_qs,
        u"/opt/a=b+c,d/glossmere %f"_qs, true);
    // A blank makes the whole path quoted, while the field code stays outside the quotes.
    row("blanks", u"/opt/My Apps/glossmere"_qs, uR"("/opt/My Apps/glossmere" %f)"_qs, true);
    // The expected line holds two backslashes before the quote: the escape inside the quoted
    // argument, doubled again by the escaping of desktop entry values.
    row("double quote", u"/opt/a\"b/glossmere"_qs, uR"("/opt/a\\"b/glossmere" %f)"_qs, true);
    row("backtick", u"/opt/a`b/glossmere"_qs, uR"("/opt/a\\`b/glossmere" %f)"_qs, true);
    row("dollar", u"/opt/$HOME/glossmere"_qs, uR"("/opt/\\$HOME/glossmere" %f)"_qs, true);
    // One backslash in the path becomes four in the file: two for the quoted argument, and that
    // pair doubled again.
    row("backslash", u"/opt/a\\b/glossmere"_qs, uR"("/opt/a\\\\b/glossmere" %f)"_qs, true);
    // The path ends in a backslash and a quote, which come out as four plus two backslashes and
    // then the quote.
    row("backslash before quote", u"/opt/a\\\"/g"_qs, uR"("/opt/a\\\\\\"/g" %f)"_qs, true);
    // These characters make the path quoted but, unlike a double quote, backtick, dollar and
    // backslash, get no backslash inside the quotes.
    row("shell characters need no escape in quotes", u"/opt/it's;a&b|c<d>e*f?g#h(i)~j=k/g"_qs,
        uR"("/opt/it's;a&b|c<d>e*f?g#h(i)~j=k/g" %f)"_qs, true);
    row("non-ASCII needs no quotes", u"/home/jürgen/Программы/glossmere"_qs,
        u"/home/jürgen/Программы/glossmere %f"_qs, true);
    row("tilde", u"/opt/~g/glossmere"_qs, uR"("/opt/~g/glossmere" %f)"_qs, true);
    // The percent is doubled so that it cannot be read as a field code, and the path is still
    // refused.
    row("percent is doubled but not launchable", u"/opt/100%/glossmere"_qs,
        u"/opt/100%%/glossmere %f"_qs, false);
    row("percent in quotes", u"/opt/100% sure/g"_qs, uR"("/opt/100%% sure/g" %f)"_qs, false);
    row("field code lookalike", u"/opt/%f/glossmere"_qs, u"/opt/%%f/glossmere %f"_qs, false);
    // The newline is written as a backslash and an n inside quotes, and the path is refused.
    row("newline", u"/opt/a\nb/glossmere"_qs, uR"("/opt/a\nb/glossmere" %f)"_qs, false);
    row("tab", u"/opt/a\tb/glossmere"_qs, uR"("/opt/a\tb/glossmere" %f)"_qs, false);
    // Unlike the newline and the tab, the carriage return leaves the path unquoted.
    row("carriage return", u"/opt/a\rb/glossmere"_qs, uR"(/opt/a\rb/glossmere %f)"_qs, false);
    // The literal is split after \x7f because a hex escape would otherwise swallow the following
    // b.
    row("delete",
        u"/opt/a\x7f"
        "b/g"_qs,
        u"/opt/a\x7f"
        "b/g %f"_qs,
        false);
    row("relative", u"bin/glossmere"_qs, u"bin/glossmere %f"_qs, false);
    // An empty path gives a pair of empty quotes.
    row("empty", QString(), uR"("" %f)"_qs, false);
}

void TestDesktopExec::quotesTheProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QFETCH(bool, launchable);
    QCOMPARE(DesktopExec::line(program, QStringLiteral("%f")), line);
    QCOMPARE(DesktopExec::isLaunchable(program), launchable);
}

} // namespace glossmere

QTEST_APPLESS_MAIN(glossmere::TestDesktopExec)
#include "tst_desktopexec.moc"
