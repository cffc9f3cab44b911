#pragma once

// Stand-in for the open drawing; the project-file code replaces it.
class ProjectDocument
{
public:
    ProjectDocument() = default;
    ~ProjectDocument() = default;
};
