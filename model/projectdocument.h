#pragma once

#include "model/sharedlistpool.h"

#include <QString>

class PathShape;

// Stand-in for the open drawing; the project-file code replaces it. It holds
// what the shape model needs of the document today: the two list pools and the
// switch that says whether lists are pooled.
class ProjectDocument
{
public:
    ProjectDocument() = default;
    ~ProjectDocument() = default;
    ProjectDocument(const ProjectDocument &) = delete;
    ProjectDocument &operator=(const ProjectDocument &) = delete;

    // With list sharing on: links both lists of the path to the pools and
    // shares them (no number). Otherwise nothing.
    void sharePathLists(PathShape *path);
    // Switching on attaches nothing by itself here (the document's shapes are
    // not kept in this stand-in); switching off empties both pools.
    void setListSharing(bool on);

    QString filePath; // the project file; empty for an untitled document
    bool listSharing = false;
    PrimListPool primPool;
    VertListPool vertPool;
};
