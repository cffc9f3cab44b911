#pragma once

// Handing an address to the desktop (the browser, the mail program), behind
// one replaceable function so tests start nothing.

#include <QUrl>

#include <functional>

// true when the desktop took the address.
bool openDesktopUrl(const QUrl &url);

// An empty opener brings the desktop's handler back.
using DesktopUrlOpener = std::function<bool(const QUrl &url)>;
void setDesktopUrlOpener(DesktopUrlOpener opener);
