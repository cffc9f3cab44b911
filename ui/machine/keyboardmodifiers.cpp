// The modifiers reader: the keyboard's state unless a test answers.

#include "ui/machine/keyboardmodifiers.h"

#include <QGuiApplication>

namespace {
std::function<Qt::KeyboardModifiers()> &reader()
{
    static std::function<Qt::KeyboardModifiers()> r;
    return r;
}
} // namespace

Qt::KeyboardModifiers heldKeyboardModifiers()
{
    if (reader())
        return reader()();
    return QGuiApplication::queryKeyboardModifiers();
}

void setKeyboardModifiersReader(std::function<Qt::KeyboardModifiers()> r)
{
    reader() = std::move(r);
}
