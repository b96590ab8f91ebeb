#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

// A failure of a document operation. The table, the reader and the writer
// raise it; the one place that reports errors to the user catches it.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &message);

    QString message() const { return m_message; }

    static DocumentError duplicateKey(const QString &key);
    static DocumentError indexOutOfBounds(qsizetype index);
    // The character of text at position at (both halves of a surrogate
    // pair) cannot be stored.
    static DocumentError unencodableCharacter(QStringView text, qsizetype at);
    static DocumentError cannotOpen(const QString &path, const QString &systemText);
    static DocumentError cannotRead(const QString &path, const QString &systemText);
    static DocumentError cannotCreate(const QString &path, const QString &systemText);
    static DocumentError nulByte(const QString &path);
    static DocumentError fileTooLarge(const QString &path);
    static DocumentError streamWrite();

    // The system's text for an error, without the trailing blanks, line
    // breaks and full stops it may end with.
    static QString trimSystemText(const QString &text);

private:
    QString m_message;
};
