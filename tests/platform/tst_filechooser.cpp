// The open and save dialogs where they are Qt's: one filter, a name that
// need not exist, no question before a file is replaced, the last name
// chosen to start with next time; and no settings of Qt's file dialog
// (QtProject.conf) written, nor another program's read.

#include "filechooser.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace glossmere {

namespace {

// What the dialog was like when it came up.
struct Seen
{
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::Directory;
    QStringList nameFilters;
    QString defaultSuffix;
    bool confirmsOverwrite = true;
    bool native = true;
    bool modal = false;
    QWidget *parent = nullptr;
    QString directory;
    QString name;
    QStringList history;
    QList<QUrl> sidebar;
};

// Answers the next dialog: looks at it, then goes to the folder of path,
// types its name into the name field and clicks the default button; or
// cancels it when path is empty.
void answerWhenShown(Seen *seen, const QString &path)
{
    QTimer::singleShot(0, [seen, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        seen->acceptMode = dialog->acceptMode();
        seen->fileMode = dialog->fileMode();
        seen->nameFilters = dialog->nameFilters();
        seen->defaultSuffix = dialog->defaultSuffix();
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen->modal = dialog->isModal();
        seen->parent = dialog->parentWidget();
        seen->directory = dialog->directory().absolutePath();
        seen->name = field->text();
        seen->history = dialog->history();
        seen->sidebar = dialog->sidebarUrls();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(QFileInfo(path).absolutePath());
        field->clear();
        QTest::keyClicks(field, QFileInfo(path).fileName());
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First, before a dialog of this process has been to a folder.
    void keepsQtsSettingsOutOfIt();
    void chooses_data();
    void chooses();

private:
    QTemporaryDir m_home;
};

void TestFileChooser::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString config = m_home.path() + QStringLiteral("/.config");
    QVERIFY(QDir().mkpath(config));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
}

void TestFileChooser::chooses_data()
{
    QTest::addColumn<int>("purpose");
    QTest::addColumn<int>("acceptMode");
    QTest::newRow("open") << int(FileChooser::Open) << int(QFileDialog::AcceptOpen);
    QTest::newRow("save") << int(FileChooser::Save) << int(QFileDialog::AcceptSave);
}

// A name that no file has yet, in a folder with a file that the save
// dialog would otherwise ask about; then the next time, cancelled.
void TestFileChooser::chooses()
{
    QFETCH(int, purpose);
    QFETCH(int, acceptMode);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    FileChooser chooser(FileChooser::Purpose(purpose), QStringLiteral("Fake GXT File"),
                        QStringLiteral("*.fxt"));

    Seen first;
    const QString chosen = folder.path() + QStringLiteral("/new mod");
    answerWhenShown(&first, chosen);
    QCOMPARE(chooser.choose(&owner).value_or(QStringLiteral("(cancelled)")), chosen);
    QCOMPARE(first.acceptMode, QFileDialog::AcceptMode(acceptMode));
    QCOMPARE(first.fileMode, QFileDialog::AnyFile);
    QCOMPARE(first.nameFilters, QStringList(QStringLiteral("Fake GXT File (*.fxt)")));
    QCOMPARE(first.defaultSuffix, QString());
    QVERIFY(!first.confirmsOverwrite);
    QVERIFY(!first.native);
    QVERIFY(first.modal);
    QCOMPARE(first.parent, &owner);
    QCOMPARE(first.name, QString());

    // The name is a file's now: the save dialog chooses it without a
    // question all the same.
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Seen second;
    answerWhenShown(&second, chosen);
    QCOMPARE(chooser.choose(&owner).value_or(QStringLiteral("(cancelled)")), chosen);
    QCOMPARE(second.directory, folder.path());
    QCOMPARE(second.name, QStringLiteral("new mod"));

    Seen cancelled;
    answerWhenShown(&cancelled, QString());
    QCOMPARE(chooser.choose(&owner), std::nullopt);
    QCOMPARE(cancelled.directory, folder.path());
    QCOMPARE(cancelled.name, QStringLiteral("new mod"));
}

// Another Qt program's file dialog was here first, and left its history,
// its last folder and its sidebar. They are not read (the dialog does not
// show them), nor replaced by the dialog's own when it closes, and no
// settings file is made beside them.
void TestFileChooser::keepsQtsSettingsOutOfIt()
{
    const QString config = m_home.path() + QStringLiteral("/.config");
    const QString visited = m_home.path() + QStringLiteral("/visited");
    QVERIFY(QDir().mkpath(visited));
    const QByteArray settings = QStringLiteral("[FileDialog]\n"
                                               "history=%1\n"
                                               "lastVisited=%1\n"
                                               "qtVersion=6.4.2\n"
                                               "shortcuts=%1\n"
                                               "sidebarWidth=90\n"
                                               "viewMode=Detail\n")
                                    .arg(QUrl::fromLocalFile(visited).toString())
                                    .toUtf8();
    const QString settingsFile = config + QStringLiteral("/QtProject.conf");
    {
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(settings), settings.size());
    }

    FileChooser chooser(FileChooser::Open, QStringLiteral("Fake GXT File"),
                        QStringLiteral("*.fxt"));
    Seen seen;
    answerWhenShown(&seen, QString());
    QCOMPARE(chooser.choose(nullptr), std::nullopt);
    QVERIFY2(!seen.history.contains(visited), qPrintable(seen.history.join(u", "_qs)));
    QVERIFY(!seen.sidebar.contains(QUrl::fromLocalFile(visited)));
    QVERIFY(seen.directory != visited);
    QFile file(settingsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), settings);
    QCOMPARE(QDir(config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList(QStringLiteral("QtProject.conf")));
}

} // namespace glossmere

QTEST_MAIN(glossmere::TestFileChooser)
#include "tst_filechooser.moc"
