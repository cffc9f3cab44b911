#pragma once

// The long form of a path, which the single-instance hand-over sends.

#include <QString>

// Linux has no short 8.3 names: a path is already in its long form.
inline QString longPathName(const QString &path)
{
    return path;
}
