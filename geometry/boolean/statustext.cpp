// The installed status-text hook and its debug-log fallback.

#include "geometry/boolean/statustext.h"

#include <QDebug>

namespace {

StatusTextHook &installedHook()
{
    static StatusTextHook hook;
    return hook;
}

} // namespace

void setStatusTextHook(StatusTextHook hook)
{
    installedHook() = std::move(hook);
}

void showStatusText(const QString &text)
{
    if (installedHook())
        installedHook()(text);
    else
        qDebug().noquote() << text;
}
