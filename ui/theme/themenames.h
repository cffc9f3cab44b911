#pragma once

// The names theme documents and style sheets share: the widget palette's
// roles and colour groups (Qt's order), the workspace colour roles by the
// index the program asks for them with, and the icon roles and modes.

#include <QString>

#include <array>

inline constexpr int kPaletteRoleCount = 21;
inline constexpr int kPaletteGroupCount = 3;
inline constexpr int kWorkspaceRoleCount = 67;
inline constexpr int kIconRoleCount = 8;
inline constexpr int kIconModeCount = 4;
// One colour per entry of the layer palette.
inline constexpr int kThemeLayerCount = 32;

// "WindowText" … "PlaceholderText", index = QPalette::ColorRole.
const std::array<QString, kPaletteRoleCount> &paletteRoleNames();
// "Active", "Disabled", "Inactive", index = QPalette::ColorGroup.
const std::array<QString, kPaletteGroupCount> &paletteGroupNames();
// "WorkspaceBackground" (0) … "BrandColorLow" (66).
const std::array<QString, kWorkspaceRoleCount> &workspaceRoleNames();
// "Base" … "Success", and "Normal", "Disabled", "Active", "Selected" (the
// order of QIcon::Mode).
const std::array<QString, kIconRoleCount> &iconRoleNames();
const std::array<QString, kIconModeCount> &iconModeNames();
