#pragma once

// Which tool class the canvas creates for a tool id. Each tool family adds
// its rows to the table as it lands; an id without a row leaves the canvas
// without a tool.

class EditWindow;
class UITool;

// A new tool the caller owns, or null.
UITool *createTool(int id, EditWindow *canvas);
