// QDesktopServices unless a test put its own opener in.

#include "ui/help/desktopurl.h"

#include <QDesktopServices>

namespace {

DesktopUrlOpener &opener()
{
    static DesktopUrlOpener o;
    return o;
}

} // namespace

bool openDesktopUrl(const QUrl &url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlOpener(DesktopUrlOpener o)
{
    opener() = std::move(o);
}
