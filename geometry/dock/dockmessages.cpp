// The installed docking message hook and its debug-log fallback.

#include "geometry/dock/dockmessages.h"

#include <QDebug>

namespace {

DockMessageHook &installedHook()
{
    static DockMessageHook hook;
    return hook;
}

} // namespace

void setDockMessageHook(DockMessageHook hook)
{
    installedHook() = std::move(hook);
}

void postDockMessage(const QString &text)
{
    if (installedHook())
        installedHook()(text, 0);
    else
        qDebug().noquote() << text;
}
