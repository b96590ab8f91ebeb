#pragma once

#include <QString>

class QWidget;

namespace glossmere {

class EntryGrid;

// The steps of the grid scenarios, as a user takes them: the same little
// language for the grid's own tests and for the main window's.
//   type:TEXT         key presses into the cell editor ("·" is a blank;
//                     characters beyond ASCII arrive as a key's text, as an
//                     input method delivers them)
//   click:ROW,COLUMN  a left click on a cell (rows from 1)
//   dblclick:ROW,COLUMN
//   end               the caret to the end of the cell
//   KEY               a key with its modifiers, "Down", "Ctrl+Delete"
namespace GridSteps {

// Takes step on grid; false when step is none of the above. A key step that
// QKeySequence cannot read fails the running test.
bool act(EntryGrid &grid, const QString &step);

// A press and release on the widget under the cell's centre: the cell
// editor when the cell is the current one.
void clickCell(EntryGrid &grid, int row, int column, bool twice = false);
void typeText(QWidget *target, const QString &text);

} // namespace GridSteps
} // namespace glossmere
