#pragma once

#include "folderfiles.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace glossmere {

// One scenario of the main window: the folder it starts with, the answers
// the dialogs give, the steps (FormSteps::act) and what is expected at the
// end. "$" in a path, an answer, the log or the file name stands for the
// scenario's folder. FormSteps::run runs it.
struct Scenario
{
    Files before = {}; // the folder's content before the script
    QStringList answers = {};
    QString script = {};
    QStringList log = {}; // the dialogs shown, in order
    QString fileName = {};
    bool modified = false;
    QString entries = {};
    std::optional<Files> after = {}; // the folder's content afterwards; as before when not given
    bool open = true;                // whether the window is still shown
    // Checked only when given:
    QString cell = {};     // the current cell, "ROW,COLUMN"
    QString selected = {}; // the text selected in the cell editor
    QString found = {};    // what the find bar says ("-": the bar is hidden)
    QString keyboard = {}; // who has it: "cell", "find", "replace" or "goto"
    QString said = {};     // what the find bar's replace said ("-": nothing)
    QString wentTo = {};   // what the Go to bar said ("-": nothing)
};

} // namespace glossmere

Q_DECLARE_METATYPE(glossmere::Scenario)
