#pragma once

// Copies kept beside a file: the original of a file that did not read, kept
// under a name of its own before anything is written over it, so the user
// can still recover what the program could not. A kept copy is never
// removed by the program.

#include <QString>

// Where the next copy of path goes: path + ".old", or ".old.2", ".old.3" and
// on when a copy kept there is in the way; empty when every name is taken.
QString asideFileName(const QString &path);

// Moves path to asideFileName(path). Answers the name it now has, or an
// empty string when nothing was moved (no name left, or the rename failed).
QString keepAsideCopy(const QString &path);
