// The program keeps no settings: a run of every command, in a home that
// nothing was ever run in, leaves there the file-type registration and the
// files the user saved, and nothing else — no QtProject.conf of Qt's file
// dialog, no cache, no state. The dialogs are the program's own, answered
// as a user answers them.

#include "aboutform.h"
#include "entrygrid.h"
#include "entrytable.h"
#include "filetyperegistration.h"
#include "gridsteps.h"
#include "mainform.h"
#include "processsetup.h"
#include "programinfo.h"
#include "programstart.h"
#include "savedheader.h"
#include "widgetdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace glossmere {

namespace {

// The names below folder, relative to it; a folder's name ends in "/".
QStringList treeOf(const QString &folder)
{
    QStringList names;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        names.append(root.relativeFilePath(info.filePath()) + (info.isDir() ? u"/"_qs : QString()));
    }
    names.sort();
    return names;
}

QStringList without(QStringList names, const QStringList &taken)
{
    for (const QString &name : taken)
        names.removeAll(name);
    return names;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// The variables that name a user's folders, each with what a fresh home
// gives it: the defaults below HOME for all but the runtime folder, which
// has none and is put into the home as well, so that whatever would be
// written there is seen.
const char *const homeVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                     "XDG_STATE_HOME"};

void useHome(const QString &home)
{
    qputenv("HOME", QFile::encodeName(home));
    for (const char *name : homeVariables)
        qunsetenv(name);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + u"/runtime"_qs));
}

// The registration as the start-up runs it (see main.cpp).
void registerAsTheStartUpDoes()
{
    FileTypeRegistration::registerFileType(u".fxt"_qs, u"Fake GXT File"_qs, u"Glossmere"_qs,
                                           ProgramStart::programPath(), u"%1"_qs, 1, u"Open"_qs);
}

// Answers the modal windows as they come up: each by the next of the
// answers given, a message box that asks about unsaved changes by No, and
// any other is closed and noted as unexpected.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    ModalAnswers()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::answer);
        m_timer.start();
    }

    void expect(Answer answer) { m_answers.append(std::move(answer)); }
    // What is wrong so far: answers not used, windows not expected.
    QStringList problems() const
    {
        QStringList all = m_problems;
        if (!m_answers.isEmpty())
            all.append(QStringLiteral("%1 expected dialog(s) not shown").arg(m_answers.size()));
        return all;
    }

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_answered)
            return;
        m_answered = modal;
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->text() == u"Changes were made. Save them first?"_qs) {
            for (QAbstractButton *button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::NoRole)
                    button->click();
            }
            return;
        }
        if (m_answers.isEmpty()) {
            m_problems.append(QStringLiteral("unexpected %1: %2")
                                  .arg(QString::fromLatin1(modal->metaObject()->className()),
                                       box ? box->text() : modal->windowTitle()));
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        m_answers.takeFirst()(modal);
    }

    QTimer m_timer;
    QList<Answer> m_answers;
    QPointer<QWidget> m_answered;
    QStringList m_problems;
};

// The file dialog's answer: the folder of path opened, its name typed into
// the name field, and the dialog's default button (Open, Save) clicked.
ModalAnswers::Answer typeIntoFileDialog(const QString &path, QStringList *seen)
{
    return [path, seen](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *name = dialog ? dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs) : nullptr;
        QPushButton *button = nullptr;
        for (QPushButton *candidate : modal->findChildren<QPushButton *>()) {
            if (candidate->isDefault())
                button = candidate;
        }
        if (!name || !button) {
            seen->append(u"not Qt's file dialog: "_qs +
                         QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
            return;
        }
        seen->append(dialog->acceptMode() == QFileDialog::AcceptSave ? u"save dialog"_qs
                                                                     : u"open dialog"_qs);
        const QFileInfo file(path);
        dialog->setDirectory(file.absolutePath());
        name->clear();
        QTest::keyClicks(name, file.fileName());
        QTest::mouseClick(button, Qt::LeftButton);
        if (dialog->isVisible()) {
            seen->append(u"not accepted: "_qs + dialog->selectedFiles().join(u", "_qs));
            dialog->reject();
        }
    };
}

} // namespace

class TestFreshHome : public QObject
{
    Q_OBJECT

public:
    TestFreshHome(QString home, QString reference)
        : m_home(std::move(home)), m_reference(std::move(reference))
    {
    }
    // The home's tree when the test function ended.
    QStringList treeAtEnd;

private slots:
    void everyCommandLeavesOnlyTheRegistrationAndTheSavedFiles();

private:
    QString m_home;
    QString m_reference;
};

void TestFreshHome::everyCommandLeavesOnlyTheRegistrationAndTheSavedFiles()
{
    // What the registration leaves in a home of its own: its five files,
    // the folders they are in, and the databases the desktop's tools build
    // from them, when they are installed.
    const QByteArray ownHome = qgetenv("HOME");
    useHome(m_reference);
    registerAsTheStartUpDoes();
    useHome(QFile::decodeName(ownHome));
    const QStringList registration = treeOf(m_reference);
    for (const QString &file :
         {u".local/share/mime/packages/glossmere-fxt.xml"_qs,
          u".local/share/applications/glossmere.desktop"_qs,
          u".local/share/icons/hicolor/48x48/mimetypes/application-x-fxt.png"_qs,
          u".local/share/icons/hicolor/48x48/apps/glossmere.png"_qs, u".config/mimeapps.list"_qs})
        QVERIFY2(registration.contains(file), qPrintable(file + u" is not registered"_qs));

    const QString mods = m_home + u"/mods"_qs;
    QVERIFY(QDir().mkpath(mods));
    const QString first = mods + u"/first.fxt"_qs;
    {
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("MSN1_A Get in the car!\r\n") > 0);
    }

    QStringList seen;
    {
        ModalAnswers answers;
        WidgetDialogs dialogs;
        auto *window = new TfrmMainForm(dialogs, ProgramStart::arguments());
        dialogs.setParentWindow(window);
        window->setFileTypeRegistration(registerAsTheStartUpDoes);
        window->FormCreate();
        auto *about = new TfrmAboutForm(window);
        window->setAboutForm(about);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        window->ToolButton1->trigger(); // New
        answers.expect(typeIntoFileDialog(first, &seen));
        window->ToolButton2->trigger(); // Open
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems().join(u"; "_qs)));
        QVERIFY2(window->fileName() == first, qPrintable(seen.join(u"; "_qs)));
        QCOMPARE(window->table().entryCount(), 1);
        for (const QString &step : {u"click:1,2"_qs, u"end"_qs, u"type:·Now!"_qs})
            QVERIFY2(GridSteps::act(*window->Content, step), qPrintable(step));
        window->ToolButton3->trigger(); // Save
        answers.expect(typeIntoFileDialog(mods + u"/second"_qs, &seen));
        window->SaveFXTAs1->trigger();  // Save As, which adds ".fxt"
        window->ToolButton5->trigger(); // Add entry
        window->ToolButton6->trigger(); // Delete entry
        answers.expect([](QWidget *modal) {
            auto *ok = modal->findChild<QAbstractButton *>(u"OKButton"_qs);
            if (ok)
                ok->click();
            else
                qobject_cast<QDialog *>(modal)->reject();
        });
        window->Info1->trigger(); // About
        window->Exit1->trigger(); // Exit
        QTRY_VERIFY(!window->isVisible());

        delete window; // with the About window
        QVERIFY2(answers.problems().isEmpty(), qPrintable(answers.problems().join(u"; "_qs)));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(seen, QStringList({u"open dialog"_qs, u"save dialog"_qs}));

    const QByteArray saved = savedHeader + "MSN1_A Get in the car! Now!\r\n";
    QCOMPARE(contentOf(first), saved);
    QCOMPARE(contentOf(mods + u"/second.fxt"_qs), saved);
    treeAtEnd = treeOf(m_home);
    const QStringList expected = [&] {
        QStringList names = registration;
        names << u"mods/"_qs << u"mods/first.fxt"_qs << u"mods/second.fxt"_qs << u"runtime/"_qs;
        names.sort();
        return names;
    }();
    const QStringList unexpected = without(treeAtEnd, expected);
    const QStringList missing = without(expected, treeAtEnd);
    QVERIFY2(unexpected.isEmpty() && missing.isEmpty(),
             qPrintable(u"written besides: "_qs + unexpected.join(u", "_qs) + u"; missing: "_qs +
                        missing.join(u", "_qs)));
}

} // namespace glossmere

// The home is made and named before the application object exists: Qt
// takes some of its folders when it starts.
int main(int argc, char *argv[])
{
    using namespace glossmere;
    QTemporaryDir root(QDir::tempPath() + u"/glossmere-home-XXXXXX"_qs);
    if (!root.isValid())
        qFatal("no temporary folder");
    const QString home = root.path() + u"/home"_qs;
    const QString reference = root.path() + u"/reference"_qs;
    // The runtime folder is the user's alone, as the system makes it.
    if (!QDir().mkpath(home) || !QDir().mkpath(reference) ||
        !QDir().mkdir(home + u"/runtime"_qs,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qFatal("cannot make the homes in %s", qPrintable(root.path()));
    useHome(home);

    ProcessSetup::prepare();
    ProgramStart::keepArguments(1, argv);
    int result = 0;
    QStringList atEnd;
    {
        QApplication application(argc, argv);
        ProgramInfo::identify();
        TestFreshHome test(home, reference);
        result = QTest::qExec(&test, argc, argv);
        atEnd = test.treeAtEnd;
    }
    // Nor when the application ends.
    if (result == 0 && treeOf(home) != atEnd) {
        qCritical("written when the application ended: %s",
                  qPrintable(without(treeOf(home), atEnd).join(u", "_qs)));
        return 1;
    }
    return result;
}

#include "tst_freshhome.moc"
