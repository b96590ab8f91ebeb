#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace glossmere {

class NativeFile;

// A save in place that did not end: the process that wrote over the file
// was killed, or the machine stopped, and the copy of the file's old
// content it made first is still there. The file may then be neither old
// nor new; the copy holds the old content and says whose it is.
//
// The copy is the old content byte for byte, followed by a record: the
// full path of the file, the sizes of the old and the new content and the
// id of the saving process. Cut at the old size, it is the old file.
class InterruptedSave
{
public:
    // What the copy says of its save.
    struct Record
    {
        QString target;       // the file's full path, its links followed
        qint64 oldSize = 0;   // the bytes of the copy that are the old content
        qint64 newSize = -1;  // the new content's, once all of it is written; else -1
        qint64 processId = 0; // the saver's, while it runs; 0 once it gave the copy up
    };

    // Where a save in place keeps its copy when the file's own folder
    // takes none: one folder for the editor and fxt alike, so that each
    // finds what the other left.
    static QString cacheFolder();
    // The path a record names for the file at path: full, its links
    // followed. Empty where the links cannot be followed.
    static QString recordedPath(const QString &path);

    // The record that follows the old content in a copy.
    static QByteArray encode(const Record &record);
    // The record at the end of the file at path; nothing where it has none.
    static std::optional<Record> readRecord(const QString &path);
    // Writes record after the old content of copy and syncs it.
    static bool writeRecord(NativeFile &copy, const Record &record, QString *errorText);

    // Looks beside path and in the cache folder for a copy of its old
    // content left by a save that has not ended. A copy whose save
    // completed, or never changed the file, is removed on the way; one of
    // a save still running is left alone.
    static std::optional<InterruptedSave> find(const QString &path);

    QString path() const { return m_path; }
    QString copyPath() const { return m_copyPath; }
    const Record &record() const { return m_record; }
    // What fxt and the editor say of it.
    QString message() const;
    // Puts the old content back over the file in place, the copy kept until
    // it is on the disk, and removes the copy. Throws a DocumentError.
    void restore() const;

private:
    enum State
    {
        Running,
        Completed,
        Untouched,
        Interrupted
    };
    static State stateOf(const QString &target, const QString &copyPath, const Record &record);

    QString m_path;
    QString m_copyPath;
    Record m_record;
};

} // namespace glossmere
