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

class TestSystemMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void question_data();
    void question();
    void messageIsCentredOnTheScreen();
};

namespace {

// What the box looked like when it came up, and the key that answered it.
struct Seen
{
    QPoint centre;
    QString defaultButton;
    QString text;
};

void answerWhenShown(Seen *seen, Qt::Key key)
{
    QTimer::singleShot(0, [seen, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen->centre = box->frameGeometry().center();
        seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen->text = box->text();
        QTest::keyClick(box, key);
    });
}

} // namespace

void TestSystemMessageBox::question_data()
{
    QTest::addColumn<bool>("yesIsDefault");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Enter takes Yes, the default") << true << int(Qt::Key_Return) << true;
    QTest::newRow("Enter takes No, the default") << false << int(Qt::Key_Return) << false;
    QTest::newRow("Escape is No even when Yes is the default") << true << int(Qt::Key_Escape) << false;
}

void TestSystemMessageBox::question()
{
    QFETCH(bool, yesIsDefault);
    QFETCH(int, key);
    QFETCH(bool, answer);
    // The owner in a corner: the box is not placed on it.
    QWidget owner;
    owner.setGeometry(10, 10, 200, 120);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen seen;
    answerWhenShown(&seen, Qt::Key(key));
    const bool result = SystemMessageBox::askYesNo(&owner, QStringLiteral("Glossmere"),
                                                   QStringLiteral("Changes were made. Save them first?"),
                                                   SystemMessageBox::NoIcon, yesIsDefault);
    QCOMPARE(result, answer);
    QCOMPARE(seen.text, QStringLiteral("Changes were made. Save them first?"));
    QCOMPARE(seen.defaultButton, yesIsDefault ? QStringLiteral("&Yes") : QStringLiteral("&No"));
    const QPoint middle = owner.screen()->geometry().center();
    QVERIFY2((seen.centre - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
}

void TestSystemMessageBox::messageIsCentredOnTheScreen()
{
    QWidget owner;
    owner.setGeometry(300, 200, 200, 120);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    Seen seen;
    answerWhenShown(&seen, Qt::Key_Return);
    SystemMessageBox::show(&owner, QStringLiteral("Glossmere"), QStringLiteral("Stream write error"),
                           SystemMessageBox::Critical);
    QCOMPARE(seen.text, QStringLiteral("Stream write error"));
    const QPoint middle = owner.screen()->geometry().center();
    QVERIFY2((seen.centre - middle).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
}

} // namespace glossmere

QTEST_MAIN(glossmere::TestSystemMessageBox)
#include "tst_systemmessagebox.moc"
