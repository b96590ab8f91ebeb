// The message boxes that stand for the system's where Qt draws them: centred
// on the screen (as Windows places its own), not on their owner; Yes or No
// as the default asked for; Escape answers No.

#include "systemmessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace glossmere {

// Each test drives a real modal box: the answer is queued on a zero-delay timer before the
// blocking call, so it fires inside the box's own event loop, reads the box, then presses a key or
// button.
class TestSystemMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void question_data();
    void question();
    void questionWithCancel_data();
    void questionWithCancel();
    void messageIsCentredOnTheScreen();
};

namespace {

// What the box looked like when it came up, and the key that answered it.
struct Seen
{
    // The frame's centre, window decorations included, so that it can be compared with the
    // screen's centre.
    QPoint centre;
    // Empty when the box has no default button, so a missing default fails the comparison with
    // "&Yes" or "&No".
    QString defaultButton;
    QString text;
};

// Must be called before the blocking call; the single shot runs once the box's modal loop
// processes events, when the active modal widget is the box.
void answerWhenShown(Seen *seen, Qt::Key key)
{
    QTimer::singleShot(0, [seen, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Recorded before the key click, because the click closes the box and the test's checks
        // only run after the call returns.
        seen->centre = box->frameGeometry().center();
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen->text = box->text();
        QTest::keyClick(box, key);
    });
}

} // namespace

// Each row pairs the requested default with the key pressed; the Escape row expects false with Yes
// as the default, so the answer cannot simply follow the default.
void TestSystemMessageBox::question_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter takes Yes, the default") << true << int(Qt::Key_Return) << true;
    QTest::newRow("Enter takes No, the default") << false << int(Qt::Key_Return) << false;
    QTest::newRow("Escape is No even when Yes is the default")
        << true << int(Qt::Key_Escape) << false;
}

void TestSystemMessageBox::question()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(int, key);
    QFETCH(bool, answer);
    // The owner in a corner: the box is not placed on it.
    QWidget owner;
    // The owner sits at 10,10 with a size of 200x120, so its centre is 110,70; on a screen much
    // larger than that, a box centred on the owner fails the check below.
    owner.setGeometry(10, 10, 200, 120);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen seen;
    answerWhenShown(&seen, Qt::Key(key));
    const bool result = SystemMessageBox::askYesNo(
        &owner, QStringLiteral("Glossmere"), QStringLiteral("Changes were made. Save them first?"),
        SystemMessageBox::NoIcon, yesIsDefault);
    QCOMPARE(result, answer);
    QCOMPARE(seen.text, QStringLiteral("Changes were made. Save them first?"));
    // The button texts carry the mnemonic ampersand.
    QCOMPARE(seen.defaultButton, yesIsDefault ? QStringLiteral("&Yes") : QStringLiteral("&No"));
    const QPoint middle = owner.screen()->geometry().center();
    // A Manhattan tolerance of 2 allows for rounding when sizes are halved; for example, a centre
    // reported at 961,540 against 960,540 is a distance of 1 and passes.
    QVERIFY2((seen.centre - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
}

// Three of the five rows must end in Cancel: the Escape key, the Cancel button and the close box.
void TestSystemMessageBox::questionWithCancel_data()
{
    QTest::addColumn<QString>("press"); // a key, a button's text, or "close" for the close box
    QTest::addColumn<int>("answer");
    QTest::newRow("Enter takes Yes, the default") << "Return" << int(SystemMessageBox::Yes);
    QTest::newRow("Escape is Cancel") << "Escape" << int(SystemMessageBox::Cancel);
    QTest::newRow("the No button") << "&No" << int(SystemMessageBox::No);
    QTest::newRow("the Cancel button") << "Cancel" << int(SystemMessageBox::Cancel);
    QTest::newRow("the close box is Cancel") << "close" << int(SystemMessageBox::Cancel);
}

// The question about unsaved changes: a way back besides Yes and No.
void TestSystemMessageBox::questionWithCancel()
{
    QFETCH(QString, press);
    QFETCH(int, answer);
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QStringList buttons;
    // buttons is captured by reference and filled while the box is up, which is within
    // askYesNoCancel and so before the checks read it.
    QTimer::singleShot(0, [&buttons, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QAbstractButton *pressed = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            buttons.append(button->text());
            // A press value that matches a button's text takes precedence, so "Cancel" clicks that
            // button rather than being read as a key.
            if (button->text() == press)
                pressed = button;
        }
        // Sorted so that the comparison does not depend on the order in which the box lays out its
        // buttons.
        buttons.sort();
        // Otherwise "close" closes the window the way the close box would, and any other text is
        // read as a key sequence whose first key is pressed; for example, "Return" gives
        // Qt::Key_Return.
        if (pressed)
            QTest::mouseClick(pressed, Qt::LeftButton);
        else if (press == QLatin1String("close"))
            box->close();
        else
            QTest::keyClick(box, QKeySequence(press)[0].key());
    });
    const SystemMessageBox::Answer result = SystemMessageBox::askYesNoCancel(
        &owner, QStringLiteral("Glossmere"), QStringLiteral("Changes were made. Save them first?"),
        SystemMessageBox::NoIcon);
    QCOMPARE(int(result), answer);
    // '&' sorts before 'C', so both mnemonic texts come first.
    QCOMPARE(buttons, (QStringList{"&No", "&Yes", "Cancel"}));
}

void TestSystemMessageBox::messageIsCentredOnTheScreen()
{
    QWidget owner;
    // Centre 400,260, away from the middle of an ordinary screen.
    owner.setGeometry(300, 200, 200, 120);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen seen;
    answerWhenShown(&seen, Qt::Key_Return);
    // Answered with Return so that the call returns.
    SystemMessageBox::show(&owner, QStringLiteral("Glossmere"),
                           QStringLiteral("Stream write error"), SystemMessageBox::Critical);
    QCOMPARE(seen.text, QStringLiteral("Stream write error"));
    const QPoint middle = owner.screen()->geometry().center();
    QVERIFY2((seen.centre - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
}

} // namespace glossmere

// QTEST_MAIN creates the QApplication that the shown widgets need.
QTEST_MAIN(glossmere::TestSystemMessageBox)
#include "tst_systemmessagebox.moc"
