#pragma once

#include <QGuiApplication>
#include <QPalette>

// The application palette of one scope: whatever a test applies (a theme,
// a colour) is put back when the scope ends, also after a failed assertion,
// so later tests draw with the palette they expect.
class PaletteGuard
{
public:
    PaletteGuard() : m_saved(QGuiApplication::palette()) {}
    ~PaletteGuard() { QGuiApplication::setPalette(m_saved); }
    PaletteGuard(const PaletteGuard &) = delete;
    PaletteGuard &operator=(const PaletteGuard &) = delete;

private:
    QPalette m_saved;
};
