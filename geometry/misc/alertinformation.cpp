// The installed information-box hook and its debug-log fallback.

#include "geometry/misc/alertinformation.h"

#include <QDebug>

namespace {

AlertInformationHook &installedHook()
{
    // Built on the first call, so a hook can be installed even during static initialization.
    static AlertInformationHook hook;
    return hook;
}

} // namespace

void setAlertInformationHook(AlertInformationHook hook)
{
    installedHook() = std::move(hook);
}

void showAlertInformation(const QString &title, const QString &text)
{
    // Until a hook is set, the message goes to the debug log.
    if (installedHook())
        installedHook()(title, text);
    else
        qDebug().noquote() << title << ":" << text;
}
