#pragma once

// Context help on F1: the documentation topic of whatever the mouse points
// at. The window's widgets are found by object name below the window (the
// names its dock and tool-bar layout is stored under), so this floor needs
// nothing of the window. The cursor position comes through one replaceable
// reader, since offscreen the real cursor cannot be moved.

#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class Core_Docs;
class QWidget;

// The cursor's global position.
QPoint cursorScreenPosition();
// An empty reader asks the cursor again.
void setCursorPositionReader(std::function<QPoint()> reader);

// The cursor's global position lies in the rectangle of the widget's global
// position and frame size. False for a null or hidden widget: nobody points
// at what is not shown.
bool isUnderCursor(const QWidget *widget);
// Opens the topic when the widget is under the cursor; false (and nothing
// opened) otherwise.
bool openTopicIfUnderCursor(Core_Docs &docs, QWidget *widget, const QString &topic);

// Where a row's widget sits: a tool bar or dock by object name, and, when
// an action is named, that action's button on the tool bar (or the group
// button that shows it as its current action).
struct ContextHelpPlace
{
    const char *container = nullptr; // null: an unused place of the row
    const char *action = nullptr;    // null: the container itself
};

// One row of the table: up to four places for one topic.
struct ContextHelpRow
{
    std::array<ContextHelpPlace, 4> places;
    const char *topic;
};

inline constexpr int kContextHelpRowCount = 35;
// In the order F1 walks it: the first row under the cursor wins.
extern const std::array<ContextHelpRow, kContextHelpRowCount> kContextHelpTable;

// The widget of a place below window; null when the window lacks it.
QWidget *contextHelpWidget(const QWidget *window, const ContextHelpPlace &place);
// The first row whose widget is under the cursor opens its topic; false
// when none is.
bool openContextHelpUnderCursor(Core_Docs &docs, const QWidget *window);

// The canvas tools that have a topic of their own (2 lines, 3 rectangle,
// 4 ellipse, 7 polygon, 9 star, 10 dual star, 11 text, 12 click move,
// 16 node editing); empty for the others, which fall through to the table.
QString canvasToolTopic(int toolId);
