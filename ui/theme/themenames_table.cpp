// The theme name tables, built before the entry runs.

#include "ui/theme/themenames.h"

// Holds the name tables that tie an index in the program to a key in a theme document and, for
// workspace and palette roles, to a style-sheet placeholder. Each function builds its array on the
// first call and returns the same one from then on; a constant at the end calls them all during
// static initialisation. Position is meaning: moving an entry makes its colour load into another
// slot.
const std::array<QString, kPaletteRoleCount> &paletteRoleNames()
{
    // "NoRole" holds place 17, so that "ToolTipBase", "ToolTipText" and "PlaceholderText" land on
    // Qt's values 18 to 20.
    static const std::array<QString, kPaletteRoleCount> names = {
        "WindowText", "Button",          "Light",       "Midlight",      "Dark",
        "Mid",        "Text",            "BrightText",  "ButtonText",    "Base",
        "Window",     "Shadow",          "Highlight",   "HighlightedText", "Link",
        "LinkVisited", "AlternateBase",  "NoRole",      "ToolTipBase",   "ToolTipText",
        "PlaceholderText",
    };
    return names;
}

const std::array<QString, kPaletteGroupCount> &paletteGroupNames()
{
    // Qt puts Disabled before Inactive, so 1 is Disabled and 2 is Inactive.
    static const std::array<QString, kPaletteGroupCount> names = {"Active", "Disabled", "Inactive"};
    return names;
}

const std::array<QString, kWorkspaceRoleCount> &workspaceRoleNames()
{
    // Too few entries would still compile and leave empty names at the end, so the list and
    // kWorkspaceRoleCount must change together. The content hash also takes the workspace colours
    // in this order.
    static const std::array<QString, kWorkspaceRoleCount> names = {
        "WorkspaceBackground", "WorkspaceForeground", "GridMinor", "GridMajor", "DrawLine",
        "DrawFill", "SelectLine", "SelectFill", "SelectExcLine", "SelectExcFill",
        "SelectIncLine", "SelectIncFill", "SelectedNodeLine", "SelectedNodeFill",
        "SelectedNodeSmoothLine", "SelectedNodeSmoothFill", "SelectedPrimLine",
        "SelectedPrimFill", "HandleLine", "HandleFill", "HandleRotateLine", "HandleRotateFill",
        "HandleBezierLine", "HandleBezierFill", "DragNodeLine", "DragNodeFill",
        "DragConstrainXLine", "DragConstrainXFill", "DragConstrainYLine", "DragConstrainYFill",
        "MeasurePrimLine", "MeasureSelectedLine", "IntersectAddLine", "IntersectAddFill",
        "IntersectSubLine", "IntersectSubFill", "Tabs", "TabsError", "InfoLine", "InfoFill",
        "QuestionLine", "QuestionFill", "WarningLine", "WarningFill", "CriticalLine",
        "CriticalFill", "SuccessLine", "SuccessFill", "PreviewBackground", "PreviewCursor",
        "PreviewWorkpiece", "PreviewMove", "PreviewCut", "PreviewShapes", "PreviewProps",
        "PreviewRetractRapid", "PreviewRetractFeed", "PreviewPlungeRapid", "PreviewPlungeFeed",
        "PreviewBacklash", "PreviewBacklashLow", "PreviewBacklashHigh", "ImageTraceBackground",
        "ImageTraceLine", "BrandColorBase", "BrandColorHigh", "BrandColorLow",
    };
    return names;
}

const std::array<QString, kIconRoleCount> &iconRoleNames()
{
    // Same order as IconTheme::Role, whose values index the colour table.
    static const std::array<QString, kIconRoleCount> names = {
        "Base", "Foreground", "Highlight", "Info", "Question", "Warning", "Critical", "Success",
    };
    return names;
}

const std::array<QString, kIconModeCount> &iconModeNames()
{
    static const std::array<QString, kIconModeCount> names = {"Normal", "Disabled", "Active",
                                                              "Selected"};
    return names;
}

namespace {
// Built before the entry like the other static tables.
[[maybe_unused]] const bool themeNamesBuilt =
    (paletteRoleNames(), paletteGroupNames(), workspaceRoleNames(), iconRoleNames(),
     iconModeNames(), true);
} // namespace
