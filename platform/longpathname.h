#pragma once

#include <QString>

// Linux has no short 8.3 names: a path is already in its long form.
inline QString longPathName(const QString &path)
{
    return path;
}
