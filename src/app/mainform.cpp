#include "mainform.h"

#include "accesskeys.h"
#include "entrygrid.h"
#include "findbar.h"
#include "gamemarksbar.h"
#include "gotobar.h"
#include "sessionblock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>

#include <new>

namespace glossmere {

namespace {

constexpr int toolBarHeight = 29;
constexpr int statusBarHeight = 19;
constexpr QSize clientSize(426, 291);

QFont windowFont()
{
    // Whether Tahoma is installed, asked of the family alone: listing every
    // family to look for it costs a string a family.
    const QString tahoma = QStringLiteral("Tahoma");
    if (!QFontDatabase::styles(tahoma).isEmpty())
        return QFont(tahoma, 8);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

// The toolbar's separator: 8 pixels wide, no glyph, not clickable.
class ToolBarSeparator : public QWidget
{
public:
    explicit ToolBarSeparator(QWidget *parent) : QWidget(parent) { setFixedWidth(8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOption option;
        option.initFrom(this);
        option.state |= QStyle::State_Horizontal;
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
    }
};

// The command-line open marker is the tag of the Open button.
int tagOf(const QAction *action)
{
    return action->data().toInt();
}

} // namespace

TfrmMainForm::TfrmMainForm(UserDialogs &dialogs, QStringList arguments, QWidget *parent)
    : QMainWindow(parent), m_errors(dialogs), m_document(dialogs), m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QCoreApplication::applicationName());
    setAcceptDrops(true);
    setWindowIcon(GlyphList::programIcon());
    setFont(windowFont());
    setBackgroundRole(QPalette::Button);

    createMenu();
    createToolBar();

    Content = new EntryGrid(m_document.table(), m_errors, this);
    Content->setObjectName(QStringLiteral("Content"));
    Content->setMarks(&m_document.marks());
    setCentralWidget(Content);
    m_findBar = new FindBar(*Content, this);
    addToolBar(Qt::BottomToolBarArea, m_findBar);
    connect(Content, &EntryGrid::clicked, this, [this] { ContentClick(); });
    // Every change the user makes counts, not only the clicks.
    connect(Content, &EntryGrid::userEdited, this, [this] { m_document.setModified(true); });
    connect(&m_document, &Document::entryToShow, this, &TfrmMainForm::showEntry);
    connect(&m_document, &Document::modifiedChanged, this, &TfrmMainForm::modifiedChanged);
    connect(&m_document, &Document::modifiedChanged, this, [this](bool modified) {
        // Windows names the reason when it waits for programs at log-off.
        if (modified) {
            const QString &fileName = m_document.fileName();
            SessionBlock::set(this, fileName.isEmpty()
                                        ? QStringLiteral("Unsaved changes in an untitled document")
                                        : QStringLiteral("Unsaved changes in \"%1\"")
                                              .arg(QDir::toNativeSeparators(
                                                  QFileInfo(fileName).absoluteFilePath())));
        } else
            SessionBlock::clear(this);
    });
    // The session manager (Windows, or a desktop's on X11) asks before the
    // session ends; the program's answer may stop it.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!mayEndSession(manager.allowsInteraction()))
            manager.cancel();
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(statusBarHeight);
    setStatusBar(StatusBar1);

    createWindowKeys();

    // The client area is what lies below the menu bar: the toolbar, the grid
    // and the status bar.
    resize(clientSize + QSize(0, MainMenu->sizeHint().height()));
    placeOnScreen();
}

TfrmMainForm::~TfrmMainForm() = default;

void TfrmMainForm::setFileTypeRegistration(std::function<void()> registration)
{
    m_registerFileType = std::move(registration);
}

void TfrmMainForm::setAboutForm(QWidget *aboutForm)
{
    m_aboutForm = aboutForm;
}

void TfrmMainForm::FormCreate()
{
    if (m_registerFileType)
        m_registerFileType();
    const QString firstArgument = m_arguments.value(1);
    if (!firstArgument.isEmpty()) {
        ToolButton2->setData(1);
        m_errors.run([this] { ToolButton2Click(); });
    }
}

// ---- construction -------------------------------------------------------

void TfrmMainForm::connectCommand(QAction *action, Command command)
{
    connect(action, &QAction::triggered, this,
            [this, command = std::move(command)] { m_errors.run([&] { command(*this); }); });
}

QAction *TfrmMainForm::addMenuItem(QMenu *menu, const char *name, const QString &caption, int glyph,
                                   Command command)
{
    QAction *item = menu->addAction(ImageList.icon(glyph), caption);
    item->setObjectName(QString::fromLatin1(name));
    connectCommand(item, std::move(command));
    return item;
}

void TfrmMainForm::createMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);

    File1 = MainMenu->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    const QStringList fileCaptions = AccessKeys::makeUnique(
        {QStringLiteral("&New FXT"), QStringLiteral("&Open FXT"), QStringLiteral("&Save FXT"),
         QString(), QStringLiteral("&Save FXT As ..."), QString(), QStringLiteral("&Exit")});
    OpenFXT1 = addMenuItem(File1, "OpenFXT1", fileCaptions[0], GlyphList::NewGlyph,
                           &TfrmMainForm::ToolButton1Click);
    OpenFXT2 = addMenuItem(File1, "OpenFXT2", fileCaptions[1], GlyphList::OpenGlyph,
                           &TfrmMainForm::ToolButton2Click);
    SaveFXT1 = addMenuItem(File1, "SaveFXT1", fileCaptions[2], GlyphList::SaveGlyph,
                           &TfrmMainForm::ToolButton3Click);
    N1 = File1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    SaveFXTAs1 =
        addMenuItem(File1, "SaveFXTAs1", fileCaptions[4], -1, &TfrmMainForm::SaveFXTAs1Click);
    N2 = File1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    Exit1 = addMenuItem(File1, "Exit1", fileCaptions[6], -1, &TfrmMainForm::Exit1Click);

    Help1 = MainMenu->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Info1 = addMenuItem(Help1, "Info1",
                        QStringLiteral("&About %1").arg(QCoreApplication::applicationName()),
                        GlyphList::AboutGlyph, &TfrmMainForm::Info1Click);
}

QAction *TfrmMainForm::addToolButton(const char *name, int glyph, Command command)
{
    // No text: the buttons show glyphs only and no tool tips.
    QAction *button = ToolBar->addAction(ImageList.icon(glyph), QString());
    button->setObjectName(QString::fromLatin1(name));
    connectCommand(button, std::move(command));
    return button;
}

void TfrmMainForm::createToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setFixedHeight(toolBarHeight);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    ToolButton1 =
        addToolButton("ToolButton1", GlyphList::NewGlyph, &TfrmMainForm::ToolButton1Click);
    ToolButton2 =
        addToolButton("ToolButton2", GlyphList::OpenGlyph, &TfrmMainForm::ToolButton2Click);
    ToolButton3 =
        addToolButton("ToolButton3", GlyphList::SaveGlyph, &TfrmMainForm::ToolButton3Click);
    ToolButton4 = ToolBar->addWidget(new ToolBarSeparator(ToolBar));
    ToolButton4->setObjectName(QStringLiteral("ToolButton4"));
    ToolButton5 =
        addToolButton("ToolButton5", GlyphList::AddGlyph, &TfrmMainForm::ToolButton5Click);
    ToolButton6 =
        addToolButton("ToolButton6", GlyphList::DeleteGlyph, &TfrmMainForm::ToolButton6Click);
    ToolButton2->setData(0);
}

// The keys that belong to the window wherever the keyboard is in it: not
// to the menu items, which show no shortcut.
void TfrmMainForm::createWindowKeys()
{
    // The keys people press anyway run the toolbar's commands as a click on
    // the button does, change prompt included.
    const std::pair<Qt::Key, QAction *> commandKeys[] = {
        {Qt::Key_S, ToolButton3}, {Qt::Key_O, ToolButton2}, {Qt::Key_N, ToolButton1}};
    for (const auto &[key, button] : commandKeys) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ControlModifier | key), this);
        shortcut->setAutoRepeat(false); // a held key saves once
        connect(shortcut, &QShortcut::activated, button, &QAction::trigger);
    }
    // Finding and replacing (F3 and Shift+F3 do nothing while the find bar
    // is hidden).
    const std::pair<QKeyCombination, void (FindBar::*)()> findKeys[] = {
        {Qt::ControlModifier | Qt::Key_F, &FindBar::open},
        {Qt::ControlModifier | Qt::Key_H, &FindBar::openReplace},
        {QKeyCombination(Qt::Key_F3), &FindBar::findNext},
        {Qt::ShiftModifier | Qt::Key_F3, &FindBar::findPrevious}};
    for (const auto &[key, handler] : findKeys)
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_findBar, handler);
    // A replace is a change the user made.
    connect(m_findBar, &FindBar::edited, this, [this] { m_document.setModified(true); });
    // Go to a line or a key: a bar of its own under the find bar.
    auto *goToBar = new GoToBar(*Content, this);
    addToolBar(Qt::BottomToolBarArea, goToBar);
    connect(new QShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_G), this),
            &QShortcut::activated, goToBar, &GoToBar::open);
    // From one entry the game reads otherwise to the next, and how many
    // there are, in a bar of its own shown only while there are any.
    m_marksBar = new GameMarksBar(m_document.marks(), this);
    addToolBar(Qt::BottomToolBarArea, m_marksBar);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this,
            [this] { goToMark(true); });
    connect(new QShortcut(QKeySequence(Qt::ShiftModifier | Qt::Key_F8), this),
            &QShortcut::activated, this, [this] { goToMark(false); });
}

void TfrmMainForm::placeOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    move(available.center() - QPoint(width() / 2, height() / 2));
}

QMenu *TfrmMainForm::createPopupMenu()
{
    return nullptr; // the toolbar cannot be hidden
}

bool TfrmMainForm::event(QEvent *event)
{
    // The status bar shows no text, ever.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

// ---- commands -----------------------------------------------------------
//
// The handlers run the document's commands; what the window adds is where
// the command came from (the command-line open marker, a dropped file) and
// the window's own closing.

void TfrmMainForm::ToolButton1Click()
{
    m_document.newDocument();
}

void TfrmMainForm::ToolButton2Click()
{
    openDocument(std::nullopt);
}

void TfrmMainForm::openDocument(const std::optional<QString> &given)
{
    // The start-up open reads the first argument instead of asking; the
    // marker goes back to 0 however the reading ends.
    const bool fromCommandLine = !given && tagOf(ToolButton2) == 1;
    const auto resetMarker = qScopeGuard([this] { ToolButton2->setData(0); });
    m_document.open(fromCommandLine ? std::optional<QString>(m_arguments.value(1)) : given);
}

std::optional<QString> TfrmMainForm::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    const QString path = urls.constFirst().toLocalFile();
    // A folder is no document; a file that is gone is Open's to report.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

void TfrmMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMainForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrmMainForm::dropEvent(QDropEvent *event)
{
    const std::optional<QString> path = droppedFile(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // After the drop is done: the change prompt and an error report are
    // modal, and the program that dragged waits for the drop to end.
    QMetaObject::invokeMethod(
        this, [this, file = *path] { m_errors.run([&] { openDocument(file); }); },
        Qt::QueuedConnection);
}

bool TfrmMainForm::ToolButton3Click()
{
    return m_document.save();
}

bool TfrmMainForm::SaveFXTAs1Click()
{
    return m_document.saveAs();
}

void TfrmMainForm::ToolButton5Click()
{
    m_document.addEntry();
}

void TfrmMainForm::ToolButton6Click()
{
    // The current row is the grid's: the cell editor and a key it holds
    // back go with the entry.
    Content->deleteCurrentRow();
}

void TfrmMainForm::Exit1Click()
{
    if (m_document.exit())
        close();
}

void TfrmMainForm::ContentClick()
{
    m_document.setModified(true);
}

bool TfrmMainForm::mayEndSession(bool mayAsk)
{
    bool goOn = false;
    m_errors.run([&] { goOn = m_document.mayEndSession(mayAsk); });
    return goOn;
}

// The next or previous marked entry, round the ends, becomes current as a
// find's match does: the column stays, and no click is raised.
void TfrmMainForm::goToMark(bool forward)
{
    GameMarks &marks = m_document.marks();
    const int row = table().currentRow();
    if (const auto entry = forward ? marks.nextMarked(row) : marks.previousMarked(row))
        showEntry(*entry, Content->currentColumn());
}

void TfrmMainForm::showEntry(qsizetype entry, int column)
{
    Content->showMatch(int(entry), column, 0, 0);
    if (Content->cellEditor())
        Content->cellEditor()->setFocus();
}

void TfrmMainForm::Info1Click()
{
    if (auto *about = qobject_cast<QDialog *>(m_aboutForm.data()))
        about->exec();
}

// Closing the window asks like Exit; when the save it asked for does not
// happen, the window stays.
void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    bool goOn = m_document.takeLeaveToClose();
    if (!goOn)
        m_errors.run([&] { goOn = m_document.mayDiscardChanges(); });
    if (goOn)
        event->accept();
    else
        event->ignore();
}

} // namespace glossmere
