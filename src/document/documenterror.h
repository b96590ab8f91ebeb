#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <stdexcept>

namespace glossmere {

// A failure of a document operation. The table, the reader and the writer
// raise it; the one place that reports errors to the user catches it.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message);

    enum Kind
    {
        General,
        DuplicateKey,
        NulByte
    };

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }

    // Where reading a file stopped, for a failure the reader raised at a
    // line: its number (0 for a failure that is not at a line), and for a
    // duplicate key the key as that line has it and the line where the key
    // was first used.
    qsizetype line() const { return m_line; }
    QByteArray lineKey() const { return m_lineKey; }
    qsizetype firstLine() const { return m_firstLine; }
    DocumentError &atLine(qsizetype line, const QByteArray &key = {}, qsizetype firstLine = 0);
    // For a failure at a line: how many lines the whole file has (0 when
    // not known), so that what was not read can be told.
    qsizetype lineCount() const { return m_lineCount; }
    DocumentError &ofLines(qsizetype count);

    // A key that the entry at existingEntry (from 0) of the table has.
    static DocumentError duplicateKey(const QString &key, qsizetype existingEntry = -1);
    // For a duplicate key: the position of the entry that has it.
    qsizetype existingEntry() const { return m_existingEntry; }
    static DocumentError indexOutOfBounds(qsizetype index);
    // The character of text at position at (both halves of a surrogate
    // pair) cannot be stored.
    static DocumentError unencodableCharacter(QStringView text, qsizetype at);
    static DocumentError cannotOpen(const QString &path, const QString &systemText);
    static DocumentError cannotRead(const QString &path, const QString &systemText);
    static DocumentError cannotCreate(const QString &path, const QString &systemText);
    static DocumentError nulByte(const QString &path);
    static DocumentError fileTooLarge(const QString &path);
    // What a save would write is more than a file may hold to be opened.
    static DocumentError fileTooLargeToSave(const QString &path);
    // A save over the file itself failed, and so did putting the old
    // content back; it is kept in the file at copyPath. reason is the
    // system's text for the failure of the save.
    static DocumentError oldContentKeptIn(const QString &path, const QString &copyPath,
                                          const QString &reason);
    // The file was created but its bytes could not all be written or
    // synced; reason is the system's text, which the message leaves out.
    static DocumentError streamWrite(const QString &reason = {});
    // Another program wrote the file at path after it was read (or after
    // the user agreed to save over its changes), while it was being saved.
    static DocumentError changedWhileSaving(const QString &path);
    // What the system said, where the message has no room for it (empty
    // when it said nothing).
    QString reason() const { return m_reason; }

    // The system's text for an error, without the trailing blanks, line
    // breaks and full stops it may end with.
    static QString trimSystemText(const QString &text);

private:
    QString m_message;
    Kind m_kind = General;
    qsizetype m_line = 0;
    QByteArray m_lineKey;
    qsizetype m_firstLine = 0;
    qsizetype m_lineCount = 0;
    qsizetype m_existingEntry = -1;
    QString m_reason;
};

} // namespace glossmere
