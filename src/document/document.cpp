#include "document.h"

#include "codepage.h"
#include "documenterror.h"
#include "fxtfilename.h"
#include "fxtformat.h"
#include "fxtreader.h"
#include "fxtwriter.h"
#include "gamereading.h"
#include "interruptedsave.h"
#include "userdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <memory>
#include <new>

namespace glossmere {

namespace {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

Document::Document(UserDialogs &dialogs, QObject *parent) : QObject(parent), m_dialogs(dialogs)
{
    // Every change the user makes can be undone, back to the last New or
    // Open.
    m_table.history().setEnabled(true);
}

void Document::setModified(bool modified)
{
    if (modified)
        m_discardedForSession = false;
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

bool Document::mayDiscardChanges()
{
    if (!m_modified)
        return true;
    switch (m_dialogs.askSaveChanges()) {
    case UserDialogs::No:
        return true;
    case UserDialogs::Cancel:
        return false; // the way back: nothing changes
    case UserDialogs::Yes:
        break;
    }
    if (!save())
        return false;
    setModified(false);
    return true;
}

void Document::newDocument()
{
    if (!mayDiscardChanges())
        return;
    m_table.clear();
    m_fileName.clear();
    m_diskFile = DiskFile();
    m_partialRead.reset();
    setModified(false);
    readFolder();
}

void Document::open(const std::optional<QString> &path)
{
    // Only the first Open may take what was read ahead.
    std::unique_ptr<FxtReadAhead> readAhead = std::exchange(m_readAhead, nullptr);
    if (!mayDiscardChanges())
        return;
    QString chosen;
    if (path) {
        chosen = *path;
    } else {
        const auto answer = m_dialogs.chooseFileToOpen();
        if (!answer)
            return;
        chosen = *answer;
    }
    if (readAhead && readAhead->path() != chosen)
        readAhead.reset();
    setModified(false);
    newDocument();
    m_fileName = chosen;
    // A save of the file that did not end may have left it neither old nor
    // new: the user chooses between the content it had and what is there.
    try {
        if (const auto interrupted = InterruptedSave::find(m_fileName)) {
            readAhead.reset(); // the file the user chooses is read anew
            if (m_dialogs.confirmRestoreInterruptedSave(shownPath(m_fileName),
                                                        shownPath(interrupted->copyPath())))
                interrupted->restore();
        }
    } catch (...) {
        m_fileName.clear(); // never saved over with the empty grid
        throw;
    }
    const auto folder = qScopeGuard([this] { readFolder(); });
    read(std::move(readAhead));
}

void Document::setReadAhead(std::unique_ptr<FxtReadAhead> readAhead)
{
    if (readAhead && readAhead->path().isEmpty())
        readAhead.reset();
    m_readAhead = std::move(readAhead);
}

void Document::readFolder()
{
    if (m_fileName == m_folderOf)
        return;
    m_folderOf = m_fileName;
    m_marks.setFolder(nullptr);
    if (m_fileName.isEmpty())
        return;
    // A folder of a few files takes a millisecond; one of thousands on a
    // slow disk must not hold up the window or the grid. A folder that
    // cannot be read at all gives no marks of its files, and no message:
    // the marks are a help, and the file opened all the same.
    const QString path = m_fileName;
    auto result = std::make_shared<std::shared_ptr<const GameFolder>>();
    QThread *thread = QThread::create([result, path] {
        try {
            *result = std::make_shared<const GameFolder>(path);
        } catch (...) {
        }
    });
    connect(thread, &QThread::finished, this, [this, result, path] {
        if (m_folderOf == path && *result) {
            m_marks.setFolder(*result);
            emit folderRead();
        }
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
}

void Document::read(std::unique_ptr<FxtReadAhead> readAhead)
{
    // Taken before reading: a change made while the file is read is seen
    // at the next save. A read ahead took it before it read.
    if (!readAhead)
        rememberDiskFile();
    try {
        if (readAhead)
            readAhead->takeInto(m_table, m_diskFile);
        else
            FxtReader::read(m_fileName, m_table, m_diskFile);
    } catch (const DocumentError &error) {
        // Only a file that does not exist keeps its name, for Save to create.
        if (!QFileInfo::exists(m_fileName))
            throw;
        // What was read is not the whole file: Save must not replace it,
        // and a Save As onto it asks what replacing it would lose.
        m_partialRead.emplace(m_fileName, error, m_table.entryCount());
        m_fileName.clear();
        throw DocumentError(m_partialRead->message());
    } catch (const std::bad_alloc &) {
        // The step that failed may have left its part of the table half
        // made: all of it goes, which also gives the memory back for the
        // report. The document is untitled, as after any read that stopped.
        m_table.clear();
        m_partialRead.emplace(
            m_fileName, DocumentError::cannotOpen(m_fileName, QStringLiteral("Out of memory")), 0);
        m_fileName.clear();
        throw DocumentError(m_partialRead->message());
    } catch (...) {
        if (QFileInfo::exists(m_fileName))
            m_fileName.clear();
        throw;
    }
}

bool Document::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    DiskFile expected;
    if (!mayDropKeylessEntries() || !mayStopTheGame() || !mayOverwrite(expected))
        return false;
    // Under the lock of the save, so that no other save of Glossmere's
    // programs comes in between: the file must still be what the user
    // agreed to write over.
    std::size_t written = 0;
    FxtWriter::write(
        m_table, m_fileName,
        [&] {
            if (!expected.isUnchanged())
                throw DocumentError::changedWhileSaving(m_fileName);
        },
        &written);
    setModified(false); // only once the file is written
    rememberDiskFile();
    m_diskFile.setContentHash(written);
    if (m_partialRead && m_partialRead->isFile(m_fileName))
        m_partialRead.reset(); // the file holds what the document holds now
    readFolder();              // a Save As may have put the file in another folder
    return true;
}

// Entries with a text but no key have no line in the file: a save would
// drop them without a word. No keeps them and shows the first.
bool Document::mayDropKeylessEntries()
{
    const FxtFormat::Dropped dropped = FxtFormat::droppedEntries(m_table);
    if (dropped.count == 0)
        return true;
    // Only the beginning is decoded: a text may be hundreds of megabytes.
    constexpr qsizetype shown = 40;
    const QByteArrayView bytes = m_table.textOf(dropped.first);
    const QString beginning = bytes.size() > shown
                                  ? CodePage::decode(bytes.first(shown)) + QChar(0x2026)
                                  : CodePage::decode(bytes);
    if (m_dialogs.confirmSaveWithoutKeylessEntries(dropped.count, beginning))
        return true;
    emit entryToShow(dropped.first, EntryTable::KeyColumn);
    return false;
}

// A line of the file as it will be written that ends the game's reading
// loses every entry after it in the game, though the editor reads them.
// No keeps the file as it is and shows that entry's text.
bool Document::mayStopTheGame()
{
    const std::optional<GameReading::StoppingLine> stopping =
        GameReading::firstStoppingLine(m_table);
    if (!stopping ||
        m_dialogs.confirmSaveStoppingLine(stopping->line, stopping->length, stopping->entriesAfter))
        return true;
    emit entryToShow(stopping->entry, EntryTable::TextColumn);
    return false;
}

void Document::rememberDiskFile()
{
    m_diskFile = DiskFile::at(m_fileName);
}

// Whether Save may write over the file: it is as it was read or last saved,
// or the user says to save anyway. Another program's changes would be lost.
// expected is the file the save may replace: as it was read, or as it is
// now where the user agreed or no file was read.
bool Document::mayOverwrite(DiskFile &expected) const
{
    const bool read = m_diskFile.path() == m_fileName && m_diskFile.isKnown();
    if (read && m_diskFile.isUnchanged()) {
        expected = m_diskFile;
        return true;
    }
    expected = DiskFile::at(m_fileName);
    if (!read)
        return true;
    return m_dialogs.confirmSaveOverChanges(shownPath(m_fileName));
}

bool Document::saveAs()
{
    const auto chosen = m_dialogs.chooseFileToSave();
    if (!chosen)
        return false;
    const QString target = FxtFileName::withFxtExtension(*chosen);
    // The file that was read only in part would lose what was not read;
    // any other name with ".fxt" may be a file the user never chose.
    if (m_partialRead && m_partialRead->isFile(target)) {
        if (!m_dialogs.confirmReplacePartlyRead(QFileInfo(target).absoluteFilePath(),
                                                m_partialRead->linesRead(),
                                                m_partialRead->entriesRead()))
            return false;
    } else if (QFileInfo::exists(target) && !m_dialogs.confirmReplace(target)) {
        return false;
    }
    m_fileName = target;
    return save();
}

void Document::addEntry()
{
    m_table.ensureRoomForStep();
    m_table.append(QByteArray(), QByteArray());
}

bool Document::exit()
{
    if (!mayDiscardChanges())
        return false;
    m_exitConfirmed = true;
    return true;
}

bool Document::takeLeaveToClose()
{
    const bool leave = m_exitConfirmed || (m_discardedForSession && m_modified);
    m_exitConfirmed = false;
    return leave;
}

bool Document::mayEndSession(bool mayAsk)
{
    if (!m_modified)
        return true;
    if (!mayAsk)
        return false;
    m_discardedForSession = false;
    const bool goOn = mayDiscardChanges();
    // After No the changes are still there, and the close that ends the
    // program must not ask about them again.
    m_discardedForSession = goOn && m_modified;
    return goOn;
}

} // namespace glossmere
