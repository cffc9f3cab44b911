#pragma once

#include <QString>

// The desktop's list of recent documents. Linux desktops keep their own
// from the files the program opens through them, and the program keeps its
// recent-files list itself, so there is nothing to hand over.
void addToRecentDocuments(const QString &path);
