#include "platform/recentdocuments.h"

void addToRecentDocuments(const QString &path)
{
    Q_UNUSED(path);
}
