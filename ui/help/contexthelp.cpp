// The context-help table and its walk under the cursor.

#include "ui/help/contexthelp.h"

#include "ui/help/core_docs.h"
#include "ui/widgets/multiactionbutton.h"

#include <QAction>
#include <QCursor>
#include <QRect>
#include <QToolBar>
#include <QWidget>

namespace {

// Holds the one replaceable reader. It is returned by reference, so setCursorPositionReader and
// cursorScreenPosition work on the same object, and as a local static it exists from the first
// call on, whatever the order of static initialisation.
std::function<QPoint()> &cursorReader()
{
    static std::function<QPoint()> reader;
    return reader;
}

// A row with a single place. The other three places keep null containers, which contextHelpWidget
// answers with null, so the walk passes over them.
constexpr ContextHelpRow row(const char *container, const char *action, const char *topic)
{
    return ContextHelpRow{{{{container, action}, {}, {}, {}}}, topic};
}

// A row for a whole container, which may be a tool bar as well as a dock: with a null action
// contextHelpWidget returns the container itself.
constexpr ContextHelpRow dock(const char *name, const char *topic)
{
    return row(name, nullptr, topic);
}

} // namespace

// The order matters where areas overlap. The Group button lies inside tbArrangement, so the
// GroupUngroup row must stand before the row of the whole bar; the other way round the bar would
// win over its own button. More rows than kContextHelpRowCount do not compile, while fewer leave
// empty rows at the end that match nothing.
const std::array<ContextHelpRow, kContextHelpRowCount> kContextHelpTable = {{
    row("tbTools", "actionSelect", "SelectionTool"),
    row("tbTools", "actionDraw_Lines", "LineTool"),
    row("tbTools", "actionRectangle", "RectTool"),
    row("tbTools", "actionEllipse", "EllipseTool"),
    row("tbTools", "actionPolygon", "PolygonTool"),
    row("tbTools", "actionEditNodes", "EditNodes"),
    row("tbTools", "actionEditText", "TextTool"),
    row("tbTools", "actionMeasure", "MeasureTool"),
    row("tbBoolTools", "actionOffset", "ModifierOffset"),
    row("tbBoolTools", "actionWeld_Shapes", "ModifierWeld"),
    row("tbBoolTools", "actionBoolean_Tools", "ModifierBooleanUnion"),
    row("tbBoolTools", "actionUnion", "ModifierBooleanUnion"),
    row("tbBoolTools", "actionSubtract", "ModifierBooleanSubtract"),
    row("tbBoolTools", "actionIntersection", "ModifierBooleanIntersection"),
    row("tbBoolTools", "actionGrid_Array", "GridArray"),
    row("tbBoolTools", "actionCircularArray", "CircularArray"),
    row("tbBoolTools", "actionStart_Points", "StartPoints"),
    row("tbBoolTools", "actionRound_Corners", "RoundCorners"),
    dock("dwCuts", "CutsAndLayers"),
    dock("dwLaser", "LaserWindow"),
    dock("Move", "MoveWindow"),
    dock("ConsoleWidget", "ConsoleWindow"),
    dock("ShapePropertiesWidget", "ShapeProperties"),
    dock("CutLibraryWidget", "MaterialLibrary"),
    dock("CameraControlWidget", "Camera"),
    dock("LaserFilesWidget", "FileListWindow"),
    dock("VariableTextWidget", "VariableText"),
    dock("tbCutPalette", "ColorPalette"),
    ContextHelpRow{{{{"tbArrangement", "actionGroup"},
                     {"tbArrangeLong", "actionGroup"},
                     {"tbArrangement", "actionUngroup"},
                     {"tbArrangeLong", "actionUngroup"}}},
                   "GroupUngroup"},
    dock("tbNumericEdits", "NumericEdits"),
    dock("tbText", "TextTool"),
    row("tbMain", "actionPreview", "Preview"),
    row("tbMain", "actionDevice_Settings", "DeviceSettings"),
    dock("tbArrangeLong", "ArrangementToolbar"),
    dock("tbArrangement", "ArrangementToolbar"),
}};

QPoint cursorScreenPosition()
{
    // An empty std::function tests false, and calling one would throw, hence the check first.
    if (cursorReader())
        return cursorReader()();
    return QCursor::pos();
}

void setCursorPositionReader(std::function<QPoint()> reader)
{
    cursorReader() = std::move(reader);
}

// Only visibility and geometry count, so a widget covered by another one is still a hit. A widget
// at (100, 50) of 40 by 20 pixels covers x from 100 to 139 and y from 50 to 69.
bool isUnderCursor(const QWidget *widget)
{
    // isVisible is also false when a parent is hidden, as with a button on a hidden tool bar.
    if (!widget || !widget->isVisible())
        return false;
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->frameSize());
    return area.contains(cursorScreenPosition());
}

bool openTopicIfUnderCursor(Core_Docs &docs, QWidget *widget, const QString &topic)
{
    if (!isUnderCursor(widget))
        return false;
    // The desktop's answer is dropped: true tells the caller that the widget was hit, which ends
    // the walk even if no page came up.
    docs.openTopic(topic);
    return true;
}

// Resolves a place by name on every call and keeps no pointer, so bars and docks may come and go
// between two calls.
QWidget *contextHelpWidget(const QWidget *window, const ContextHelpPlace &place)
{
    if (!window || !place.container)
        return nullptr;
    auto *container = window->findChild<QWidget *>(QLatin1String(place.container));
    if (!container || !place.action)
        return container;
    auto *bar = qobject_cast<QToolBar *>(container);
    // Searched below the window and not below the bar, because a tool bar can show actions it does
    // not own.
    auto *action = window->findChild<QAction *>(QLatin1String(place.action));
    if (!bar || !action)
        return nullptr;
    // Finds a button only for an action that was added to this bar directly; the group buttons are
    // tried after it.
    if (QWidget *button = bar->widgetForAction(action))
        return button;
    // An action of a button that stands for a group is that button while
    // it is the group's current one, which the button shows.
    for (auto *group : bar->findChildren<MultiActionButton *>())
        if (group->currentAction() == action)
            return group;
    return nullptr;
}

// Goes through the rows in table order and through each row's places from first to last. A place
// whose widget is missing gives null, which is never under the cursor, so the walk simply goes on.
bool openContextHelpUnderCursor(Core_Docs &docs, const QWidget *window)
{
    for (const ContextHelpRow &r : kContextHelpTable) {
        for (const ContextHelpPlace &place : r.places) {
            if (openTopicIfUnderCursor(docs, contextHelpWidget(window, place), QLatin1String(r.topic)))
                return true;
        }
    }
    return false;
}

// Topics by tool number, independent of where the cursor is. The star, dual star and click-move
// topics appear in no row of the table.
QString canvasToolTopic(int toolId)
{
    switch (toolId) {
    case 2:
        return QStringLiteral("LineTool");
    case 3:
        return QStringLiteral("RectTool");
    case 4:
        return QStringLiteral("EllipseTool");
    case 7:
        return QStringLiteral("PolygonTool");
    case 9:
        return QStringLiteral("StarTool");
    case 10:
        return QStringLiteral("DualStarTool");
    case 11:
        return QStringLiteral("TextTool");
    case 12:
        return QStringLiteral("ClickMoveTool");
    case 16:
        return QStringLiteral("EditNodes");
    default:
        return {};
    }
}
