// The program's galvo window host.

#include "ui/galvo/galvowindowhost.h"

namespace {
// Holds the one installed host pointer and the answers a host gives for calls it does not
// override. Framing then still writes false through a given completed pointer, so the caller's
// flag is set even though nothing ran.
GalvoWindowHost *g_host = nullptr; // not owned: the window clears it as it goes
}

GalvoWindowHost *galvoWindowHost()
{
    return g_host;
}

void setGalvoWindowHost(GalvoWindowHost *host)
{
    g_host = host;
}

bool GalvoWindowHost::collectOutputShapes(QList<Shape *> &)
{
    return false;
}

int GalvoWindowHost::cylinderCorrectionCheck(const QList<Shape *> &, Rect2 &, bool, bool)
{
    return 0;
}

void GalvoWindowHost::showCorrectionArea(const Rect2 &) {}

void GalvoWindowHost::setRotaryOutputMirror(bool) {}

void GalvoWindowHost::frameGalvo(bool, bool, bool, bool, bool *completed)
{
    if (completed)
        *completed = false;
}

bool GalvoWindowHost::advanceVariableText()
{
    return false;
}
