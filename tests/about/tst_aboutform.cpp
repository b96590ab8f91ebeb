/*
 * Tests the about dialog TfrmAboutForm from outside: it finds controls by object name and checks
 * their parents, positions, sizes, texts, fonts, colours, window flags and behaviour. The helpers
 * in the anonymous namespace turn a form into text lists that can be compared (contentOf for what
 * is seen, lookOf for how it looks). execWith runs the dialog modally and queues a test's actions
 * so they happen while the window is up. initTestCase calls ProgramInfo::identify before any form
 * is built. Keys go to the focused control, pointer moves go to the QWindow, and the mail-link
 * test swaps in a URL opener that only records what it gets.
 */
#include "aboutform.h"
#include "programinfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace glossmere;

namespace {

// The link the address label must open. Every recorded URL is compared with it, and its string
// form is pinned separately so a change to either shows on its own.
const QUrl contactLink(QStringLiteral("mailto://glossmere@example.org"));

// What a person sees of the window: every control's name, place and text.
QStringList contentOf(const QWidget &form)
{
    QStringList content;
    // findChildren searches recursively, so the labels inside Panel1 are included. Two equal lists
    // therefore mean the same controls, in the same object-tree order, with the same places and
    // texts.
    for (const QWidget *child : form.findChildren<QWidget *>()) {
        QString text;
        // A label that has a pixmap gets "<icon>" appended, so the icon label differs from an
        // empty label. Widgets that are neither labels nor buttons, such as the panel frame, add
        // an empty text.
        if (const auto *label = qobject_cast<const QLabel *>(child))
            text =
                label->text() + (label->pixmap().isNull() ? QString() : QStringLiteral("<icon>"));
        else if (const auto *button = qobject_cast<const QAbstractButton *>(child))
            text = button->text();
        const QRect r = child->geometry();
        // For example, the OK button at 103,127 sized 75x25 gives "OKButton 103,127 75x25 OK".
        content << QStringLiteral("%1 %2,%3 %4x%5 %6")
                       .arg(child->objectName())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(text);
    }
    return content;
}

// Runs form.exec(); once the window is up, whileOpen is called with it
// visible. A window that whileOpen left open is ended with stuckResult so a
// failing test cannot hang.
constexpr int stuckResult = 99;
int execWith(TfrmAboutForm &form, const std::function<void()> &whileOpen)
{
    // A zero-delay single shot fires only once exec() has started its event loop, that is after
    // the dialog is shown. Because &form is the context object, the call is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, &form, [&] {
        whileOpen();
        // stuckResult (99) is neither Accepted nor Rejected, so a test comparing the result fails
        // instead of waiting forever.
        if (form.isVisible())
            form.done(stuckResult);
    });
    // exec() blocks in a local event loop until the dialog ends. That is why the by-reference
    // captures in the queued lambda stay valid.
    return form.exec();
}

// Keys go where the keyboard goes: the focused control of the window.
QWidget *keyTarget(QWidget &form)
{
    // Before any control has focus, keys go to the form itself.
    return form.focusWidget() ? form.focusWidget() : &form;
}

QLabel *comments(const TfrmAboutForm &form)
{
    return form.findChild<QLabel *>(QStringLiteral("Comments"));
}

bool isUnderlined(const TfrmAboutForm &form)
{
    // The underline is the hover mark that the pointer tests check; the label starts without it.
    return comments(form)->font().underline();
}

// The fonts and colours of the window and its controls, as text.
QStringList lookOf(const QWidget &form)
{
    // The form is listed first, so its own font and palette are compared too.
    QList<const QWidget *> widgets{&form};
    for (const QWidget *child : form.findChildren<QWidget *>())
        widgets << child;
    QStringList look;
    // Each line holds the object name, the font description, the background and text colour names
    // and the cursor shape number, so any difference shows as a changed string.
    for (const QWidget *widget : std::as_const(widgets))
        look << widget->objectName() + u' ' + widget->font().toString() + u' ' +
                    widget->palette().color(QPalette::Window).name() + u' ' +
                    widget->palette().color(QPalette::WindowText).name() + u' ' +
                    QString::number(int(widget->cursor().shape()));
    return look;
}

} // namespace

class TestAboutForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ProgramInfo::identify(); } // as the program's start-up does
    void controlsSitWhereTheyBelong_data();
    void controlsSitWhereTheyBelong();
    void textsAreNotCutOrCovered();
    void windowHasAFixedDialogFrame();
    void looksLikeAnAboutBox();
    void showsTheSameWindowEachTime();
    void closesOnlyTheWaysItShould_data();
    void closesOnlyTheWaysItShould();
    void addressIsUnderlinedOnlyUnderThePointer();
    void clickOnTheAddressOpensTheMailLink_data();
    void clickOnTheAddressOpensTheMailLink();
    void builtWhenShownIsTheSameWindow();
};

// Each row names one control. The parent and the top-left corner must match exactly, in pixels
// relative to that parent.
void TestAboutForm::controlsSitWhereTheyBelong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QPoint>("topLeft");
    // -1 for a side that follows the text.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("text");

    const QString form = QStringLiteral("frmAboutForm");
    const QString panel = QStringLiteral("Panel1");
    // Panel1 sits at 8,8 in the form. The rows below it give positions relative to the panel, not
    // to the form.
    QTest::newRow("panel") << panel << form << QPoint(8, 8) << QSize(265, 113) << QString();
    QTest::newRow("icon") << "ProgramIcon" << panel << QPoint(8, 8) << QSize(48, 48) << QString();
    QTest::newRow("name") << "ProductName" << panel << QPoint(72, 8) << QSize(-1, -1)
                          << "Glossmere";
    QTest::newRow("version") << "Version" << panel << QPoint(142, 10) << QSize(-1, -1) << "0.1";
    QTest::newRow("copyright") << "Copyright" << panel << QPoint(72, 30) << QSize(-1, -1)
                               << "Copyright \u00A9 2026 The Glossmere developers";
    // The address is the only label with a fixed width (124), because it wraps; its height still
    // follows the text.
    QTest::newRow("address") << "Comments" << panel << QPoint(82, 49) << QSize(124, -1)
                             << "[glossmere@example.org]";
    QTest::newRow("thanks 1") << "Label1" << panel << QPoint(8, 68) << QSize(-1, -1)
                              << "Special Thanks to Quorvath for creating the great";
    QTest::newRow("thanks 2") << "Label2" << panel << QPoint(8, 87) << QSize(-1, -1)
                              << "Sanny-Builder Tool and CLEO";
    // OK belongs to the form, not the panel. Its top at 127 lies below the panel's bottom at 8 +
    // 113 = 121.
    QTest::newRow("OK") << "OKButton" << form << QPoint(103, 127) << QSize(75, 25) << "OK";
}

void TestAboutForm::controlsSitWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(QString, text);

    TfrmAboutForm form;
    const auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    // Checks nesting: a control moved to another parent could keep the same coordinates and still
    // fail here.
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->pos(), topLeft);
    // A -1 in the size column skips that side.
    if (size.width() >= 0)
        QCOMPARE(widget->width(), size.width());
    if (size.height() >= 0)
        QCOMPARE(widget->height(), size.height());
    // Controls that are neither labels nor buttons, here the panel, get no text check.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        QCOMPARE(label->text(), text);
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
}

void TestAboutForm::textsAreNotCutOrCovered()
{
    // Whatever font the machine has: every text fits its label, every label
    // lies inside the panel's groove, and no two texts overlap.
    TfrmAboutForm form;
    const auto *panel = form.findChild<QFrame *>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 7);
    for (const QLabel *label : labels) {
        const QString name = label->objectName();
        // contentsRect leaves out the frame, so a label lying on the bevel fails.
        QVERIFY2(panel->contentsRect().contains(label->geometry()), qPrintable(name));
        // Only the icon label has empty text; it is checked for containment only.
        if (label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        if (label->wordWrap()) {
            // heightForWidth gives the height the wrapped text needs at the label's current width.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(name));
            // An unbreakable run wider than the label would be cut.
            for (const QString &word : label->text().split(QLatin1Char(' ')))
                QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(name));
        } else {
            // A label that does not wrap must be as wide as its whole text in its own font.
            QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(name));
            QVERIFY2(label->height() >= metrics.height(), qPrintable(name));
        }
        // Each pair is checked from both sides, and the failure message names both labels.
        for (const QLabel *other : labels) {
            if (other != label && !other->text().isEmpty())
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(name + QLatin1String(" overlaps ") + other->objectName()));
        }
    }
    const auto *ok = form.findChild<QPushButton *>(QStringLiteral("OKButton"));
    // The button must lie inside the form and never over the panel.
    QVERIFY(form.rect().contains(ok->geometry()));
    QVERIFY(!ok->geometry().intersects(panel->geometry()));
}

void TestAboutForm::windowHasAFixedDialogFrame()
{
    TfrmAboutForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("About Glossmere"));
    // Size, minimum and maximum are equal, so the window cannot be resized.
    QCOMPARE(form.size(), QSize(279, 157));
    QCOMPARE(form.minimumSize(), QSize(279, 157));
    QCOMPARE(form.maximumSize(), QSize(279, 157));

    const Qt::WindowFlags flags = form.windowFlags();
    // WindowType_Mask keeps only the window-type bits, so the hint flags do not disturb the
    // comparison.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    // Shown, it stays the same size and sits in the middle of the screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(279, 157));
    // frameGeometry includes the window frame. The one-pixel allowance covers rounding when the
    // centre of an odd width or height is halved, e.g. 279.
    const QPoint middle = form.screen()->geometry().center();
    QVERIFY2((form.frameGeometry().center() - middle).manhattanLength() <= 1,
             qPrintable(QStringLiteral("centre %1,%2")
                            .arg(form.frameGeometry().center().x())
                            .arg(form.frameGeometry().center().y())));
}

void TestAboutForm::looksLikeAnAboutBox()
{
    TfrmAboutForm form;

    // Button-face background and the classic dialog font, or the platform's
    // sans font where that is missing, 8 point and 10 for the name.
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    // The expected family depends on the fonts installed, so it is chosen at run time.
    const bool classicInstalled =
        QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive);
    const QString family = classicInstalled
                               ? QStringLiteral("MS Sans Serif")
                               : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QCOMPARE(form.font().family(), family);
    QCOMPARE(form.font().pointSize(), 8);
    const auto *name = form.findChild<QLabel *>(QStringLiteral("ProductName"));
    QCOMPARE(name->font().family(), family);
    QCOMPARE(name->font().pointSize(), 10);
    const auto *thanks = form.findChild<QLabel *>(QStringLiteral("Label1"));
    QCOMPARE(thanks->font().pointSize(), 8);

    // The groove: a raised bevel inside a lowered one.
    const auto *panel = form.findChild<QFrame *>(QStringLiteral("Panel1"));
    QCOMPARE(panel->frameShape(), QFrame::Box);
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    QCOMPARE(panel->lineWidth(), 1);

    // The program icon, stretched to its box.
    const auto *icon = form.findChild<QLabel *>(QStringLiteral("ProgramIcon"));
    QVERIFY(!icon->pixmap().isNull());
    // The pixmap size equals the 48x48 box from the position data.
    QCOMPARE(icon->pixmap().size(), QSize(48, 48));
    QVERIFY(icon->hasScaledContents());

    // The address looks like a link.
    const QLabel *address = comments(form);
    // Blue text and a pointing-hand cursor, but no underline until the pointer is over it.
    QCOMPARE(address->palette().color(QPalette::WindowText), QColor(Qt::blue));
    QVERIFY(address->wordWrap());
    QCOMPARE(address->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!address->font().underline());

    const auto *ok = form.findChild<QPushButton *>(QStringLiteral("OKButton"));
    // Being the default button is what lets Return and keypad Enter press OK in
    // closesOnlyTheWaysItShould.
    QVERIFY(ok->isDefault());

    // Nothing pops up or speaks in the status bar.
    QList<QWidget *> widgets = form.findChildren<QWidget *>();
    // findChildren does not return the form itself, so it is added by hand.
    widgets << &form;
    for (const QWidget *widget : std::as_const(widgets)) {
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(widget->statusTip().isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(widget->whatsThis().isEmpty(), qPrintable(widget->objectName()));
    }
}

void TestAboutForm::showsTheSameWindowEachTime()
{
    TfrmAboutForm form;
    QVERIFY(!form.isVisible());

    // First time closed with Enter, second time with a click on OK; in
    // between the window is hidden, and put elsewhere as if dragged.
    QWidget *shown = nullptr;
    QStringList firstContent;
    QPoint firstPlace;
    int result = execWith(form, [&] {
        // activeModalWidget confirms that exec() showed this very form as the modal window.
        shown = QApplication::activeModalWidget();
        firstContent = contentOf(form);
        firstPlace = form.pos();
        QTest::keyClick(keyTarget(form), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shown, &form);
    QVERIFY(!form.isVisible());
    QVERIFY(!firstContent.isEmpty());

    // The window is moved while hidden. The second exec must put it back where the first show did,
    // so secondPlace has to equal firstPlace.
    form.move(3, 4);
    shown = nullptr;
    QStringList secondContent;
    QPoint secondPlace;
    result = execWith(form, [&] {
        shown = QApplication::activeModalWidget();
        secondContent = contentOf(form);
        secondPlace = form.pos();
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("OKButton"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shown, &form);
    QVERIFY(!form.isVisible());
    // The same content proves that the second show neither rebuilt nor moved any control.
    QCOMPARE(secondContent, firstContent);
    QCOMPARE(secondPlace, firstPlace);
}

void TestAboutForm::closesOnlyTheWaysItShould_data()
{
    QTest::addColumn<std::function<void(TfrmAboutForm &)>>("act");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("result");

    using Act = std::function<void(TfrmAboutForm &)>;
    QTest::newRow("Return") << Act([](TfrmAboutForm &form) {
        QTest::keyClick(keyTarget(form), Qt::Key_Return);
    }) << true << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << Act([](TfrmAboutForm &form) {
        QTest::keyClick(keyTarget(form), Qt::Key_Enter, Qt::KeypadModifier);
    }) << true << int(QDialog::Accepted);
    QTest::newRow("OK clicked") << Act([](TfrmAboutForm &form) {
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("OKButton")),
                          Qt::LeftButton);
    }) << true << int(QDialog::Accepted);
    // close() on a modal dialog ends it as rejected, so the result is Rejected even though the
    // window closes.
    QTest::newRow("close box") << Act([](TfrmAboutForm &form) { QVERIFY(form.close()); }) << true
                               << int(QDialog::Rejected);
    // In the Escape rows the window must stay open. The result column then holds what the test's
    // own close() produces, which is Rejected.
    QTest::newRow("Escape") << Act([](TfrmAboutForm &form) {
        QTest::keyClick(keyTarget(form), Qt::Key_Escape);
    }) << false << int(QDialog::Rejected);
    // The key goes straight to the form, so it is refused both at the focused control and at the
    // window itself.
    QTest::newRow("Escape on the window")
        << Act([](TfrmAboutForm &form) { QTest::keyClick(&form, Qt::Key_Escape); }) << false
        << int(QDialog::Rejected);
}

void TestAboutForm::closesOnlyTheWaysItShould()
{
    QFETCH(std::function<void(TfrmAboutForm &)>, act);
    QFETCH(bool, closes);
    QFETCH(int, result);

    TfrmAboutForm form;
    bool visibleAfter = true;
    const int got = execWith(form, [&] {
        act(form);
        visibleAfter = form.isVisible();
        // What stays open is closed with the close box.
        if (visibleAfter)
            form.close();
    });
    // visibleAfter judges the action alone, while got is the exec result, which also includes the
    // fallback close.
    QCOMPARE(visibleAfter, !closes);
    QCOMPARE(got, result);
    QVERIFY(!form.isVisible());
}

void TestAboutForm::addressIsUnderlinedOnlyUnderThePointer()
{
    TfrmAboutForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel *address = comments(form);
    const QFont plain = address->font();
    const auto *panel = form.findChild<QWidget *>(QStringLiteral("Panel1"));
    const auto *ok = form.findChild<QWidget *>(QStringLiteral("OKButton"));
    // A point 10 pixels in from the panel's top-right corner, away from the labels. With the panel
    // at 8,8 and 265 wide, that is 263,18 in the form.
    const QPoint onPanel = panel->mapTo(&form, QPoint(panel->width() - 10, 10));
    const QPoint onAddress = address->mapTo(&form, address->rect().center());
    const QPoint onOk = ok->mapTo(&form, ok->rect().center());

    // The pointer crosses the window: panel, address, button, address, panel.
    // Moves are fed to the window as the window system would (the widget
    // overload would warp the real pointer, which some platforms report
    // only later).
    QWindow *window = form.windowHandle();
    QVERIFY(window);
    // 1,1 lies in the form's margin, outside the panel that starts at 8,8.
    QTest::mouseMove(window, QPoint(1, 1));
    QVERIFY(!isUnderlined(form));
    QTest::mouseMove(window, onPanel);
    QVERIFY(!isUnderlined(form));
    QTest::mouseMove(window, onAddress);
    QVERIFY(isUnderlined(form));
    QTest::mouseMove(window, onOk);
    QVERIFY(!isUnderlined(form));
    QTest::mouseMove(window, onAddress);
    QVERIFY(isUnderlined(form));
    QTest::mouseMove(window, onPanel);
    QVERIFY(!isUnderlined(form));
    // Back to just as it was, not merely without the line.
    QCOMPARE(address->font(), plain);

    // Hidden while under the pointer, it goes back to plain for the next show.
    QTest::mouseMove(window, onAddress);
    QVERIFY(isUnderlined(form));
    // Hiding without a leave move must still clear the underline.
    form.hide();
    QVERIFY(!isUnderlined(form));
    QCOMPARE(address->font(), plain);
}

void TestAboutForm::clickOnTheAddressOpensTheMailLink_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    // Where the button goes up, in the label's coordinates; null for the
    // middle of the label.
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("opened");

    // A null point means release at the label's middle. -20,-20 lies above and to the left of the
    // label, outside it.
    QTest::newRow("left click") << Qt::LeftButton << QPoint() << 1;
    QTest::newRow("right click") << Qt::RightButton << QPoint() << 0;
    QTest::newRow("dragged off before release") << Qt::LeftButton << QPoint(-20, -20) << 0;
}

void TestAboutForm::clickOnTheAddressOpensTheMailLink()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, opened);

    TfrmAboutForm form;
    QList<QUrl> urls;
    // The recorder replaces the opener, so no mail program starts and each opened URL can be
    // counted.
    form.setUrlOpener([&](const QUrl &url) { urls << url; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLabel *address = comments(form);
    const QPoint middle = address->rect().center();

    // Hovering alone opens nothing. (The pointer comes from elsewhere: a
    // move to where it already is would be dropped.)
    QTest::mouseMove(form.windowHandle(), QPoint(2, 2));
    QTest::mouseMove(form.windowHandle(), address->mapTo(&form, middle));
    QVERIFY(isUnderlined(form));
    QVERIFY(urls.isEmpty());
    // Pressing alone opens nothing. Only a left release inside the label opens the link, as the
    // rows show.
    QTest::mousePress(address, button, {}, middle);
    QVERIFY(urls.isEmpty());
    QTest::mouseRelease(address, button, {}, releaseAt.isNull() ? middle : releaseAt);
    QCOMPARE(urls.size(), opened);
    for (const QUrl &url : urls)
        QCOMPARE(url, contactLink);
    QCOMPARE(contactLink.toString(), QStringLiteral("mailto://glossmere@example.org"));
    // A click does not close the window.
    QVERIFY(form.isVisible());
}

// QTEST_MAIN expands to a main() that creates the application and runs every private slot. The
// slot defined after it is already declared in the class, so it still runs.
QTEST_MAIN(TestAboutForm)
void TestAboutForm::builtWhenShownIsTheSameWindow()
{
    // The start-up's window is a bare dialog until it is first shown; from
    // then on it is the window built at once, shown.
    TfrmAboutForm now;
    // BuildWhenShown gives a dialog with the title and the fixed size but no child controls until
    // it is first shown.
    TfrmAboutForm later(nullptr, TfrmAboutForm::BuildWhenShown);
    QCOMPARE(later.windowTitle(), now.windowTitle());
    QCOMPARE(later.size(), QSize(279, 157));
    // No controls have been built yet.
    QVERIFY(later.findChildren<QWidget *>().isEmpty());

    QStringList nowContent, nowLook, laterContent, laterLook;
    // The form built at once is run first and serves as the reference.
    execWith(now, [&] {
        nowContent = contentOf(now);
        nowLook = lookOf(now);
        QTest::keyClick(keyTarget(now), Qt::Key_Return);
    });
    bool underlinedUnderThePointer = false;
    const int result = execWith(later, [&] {
        laterContent = contentOf(later);
        laterLook = lookOf(later);
        // The pointer starts elsewhere so that the move onto the address is not dropped. This
        // checks that hovering works on controls built late.
        QTest::mouseMove(later.windowHandle(), QPoint(2, 2));
        QTest::mouseMove(later.windowHandle(),
                         comments(later)->mapTo(&later, comments(later)->rect().center()));
        underlinedUnderThePointer = isUnderlined(later);
        QTest::keyClick(keyTarget(later), Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!nowContent.isEmpty());
    QCOMPARE(laterContent, nowContent);
    // lookOf also compares fonts, colours and cursors, which the content alone does not cover.
    QCOMPARE(laterLook, nowLook);
    QVERIFY(underlinedUnderThePointer);
    // After closing, the underline is gone, just as when the window is hidden.
    QVERIFY(!isUnderlined(later));
}

#include "tst_aboutform.moc"
