/*
 * Stands in for the program's dialogs in tests: each question appends a line to log and takes the
 * next answer from its own queue, falling back to No or cancel when that queue is empty. Tests
 * fill the queues beforehand and compare log afterwards; FormSteps::logInFolder relies on the
 * prefixes written here to find the paths it converts.
 */
#pragma once

// Dialogs that answer from a script and log what was asked, so that tests
// can drive the commands without modal windows.

#include "userdialogs.h"

#include <QQueue>
#include <QStringList>

namespace glossmere {

class ScriptedDialogs : public UserDialogs
{
public:
    QQueue<Answer> saveChangesAnswers;          // No when empty
    QQueue<std::optional<QString>> openAnswers; // cancelled when empty
    QQueue<std::optional<QString>> saveAnswers; // cancelled when empty
    QQueue<bool> replaceAnswers;                // No when empty
    QQueue<bool> overChangesAnswers;            // No when empty
    QQueue<bool> keylessAnswers;                // No when empty
    QQueue<bool> partlyReadAnswers;             // No when empty
    QQueue<bool> stoppingLineAnswers;           // No when empty
    QQueue<bool> restoreAnswers;                // No when empty
    QStringList log;                            // what was shown, in order

    // The showError messages alone, without the seven-character "error: " prefix, in the order
    // shown.
    QStringList errors() const
    {
        QStringList result;
        for (const QString &entry : log) {
            if (entry.startsWith(QLatin1String("error: ")))
                result.append(entry.mid(7));
        }
        return result;
    }

    Answer askSaveChanges() override
    {
        log.append(QStringLiteral("ask"));
        return saveChangesAnswers.isEmpty() ? No : saveChangesAnswers.dequeue();
    }
    bool confirmSaveWithoutKeylessEntries(qsizetype count, const QString &firstText) override
    {
        log.append(QStringLiteral("keyless? %1 \"%2\"").arg(count).arg(firstText));
        // The emptiness check comes first, so an empty queue gives false without dequeuing; to the
        // caller a queued false and no answer look alike.
        return !keylessAnswers.isEmpty() && keylessAnswers.dequeue();
    }
    bool confirmSaveStoppingLine(qsizetype line, qsizetype length, qsizetype entriesAfter) override
    {
        log.append(QStringLiteral("stops the game? line %1, %2 characters, %3 after")
                       .arg(line)
                       .arg(length)
                       .arg(entriesAfter));
        return !stoppingLineAnswers.isEmpty() && stoppingLineAnswers.dequeue();
    }
    bool confirmReplacePartlyRead(const QString &path, qsizetype linesRead,
                                  qsizetype entriesRead) override
    {
        log.append(QStringLiteral("partly read? %1 %2 lines %3 entries")
                       .arg(path)
                       .arg(linesRead)
                       .arg(entriesRead));
        return !partlyReadAnswers.isEmpty() && partlyReadAnswers.dequeue();
    }
    std::optional<QString> chooseFileToOpen() override
    {
        log.append(QStringLiteral("open dialog"));
        // An empty queue and a queued cancel both return nullopt.
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }
    std::optional<QString> chooseFileToSave() override
    {
        log.append(QStringLiteral("save dialog"));
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    bool confirmReplace(const QString &path) override
    {
        log.append(QStringLiteral("replace? ") + path);
        return !replaceAnswers.isEmpty() && replaceAnswers.dequeue();
    }
    bool confirmSaveOverChanges(const QString &path) override
    {
        log.append(QStringLiteral("changed? ") + path);
        return !overChangesAnswers.isEmpty() && overChangesAnswers.dequeue();
    }
    bool confirmRestoreInterruptedSave(const QString &path, const QString &copyPath) override
    {
        // Both paths follow unquoted, separated by a blank, as "interrupted? PATH COPY".
        log.append(QStringLiteral("interrupted? %1 %2").arg(path, copyPath));
        return !restoreAnswers.isEmpty() && restoreAnswers.dequeue();
    }
    // Errors are only logged; nothing is asked, so no queue is used.
    void showError(const QString &text) override { log.append(QStringLiteral("error: ") + text); }
};

} // namespace glossmere
