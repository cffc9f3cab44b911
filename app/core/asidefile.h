#pragma once

// Copies kept beside a file: the original of a file that did not read, kept
// under a name of its own before anything is written over it, so the user
// can still recover what the program could not. A kept copy is never
// removed by the program. Also the previous generation a safe save keeps
// beside the file it replaces.

#include <QString>

// Where the next copy of path goes: path + ".old", or ".old.2", ".old.3" and
// on when a copy kept there is in the way; empty when every name is taken.
QString asideFileName(const QString &path);

// Moves path to asideFileName(path). Answers the name it now has, or an
// empty string when nothing was moved (no name left, or the rename failed).
QString keepAsideCopy(const QString &path);

// Makes generation name what path holds now: a hard link, or a copy where
// the file system has no links. The generation is made before path is
// replaced, so that path can be replaced in one rename and never goes
// missing meanwhile. False when neither could be made (nothing is left at
// generation then); generation must not exist yet.
bool keepGeneration(const QString &path, const QString &generation);

// Renames from over to in one step: to names either its old file or the new
// one at every moment. False, with the system's reason, when it failed.
bool replaceFileInOneStep(const QString &from, const QString &to, QString *reason = nullptr);
