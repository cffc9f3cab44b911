#pragma once

// The keyboard modifiers held at the moment of the call, read through one
// replaceable reader so that tests (which cannot hold a key offscreen) say
// what is held.

#include <Qt>

#include <functional>

Qt::KeyboardModifiers heldKeyboardModifiers();

// An empty reader asks the keyboard again.
void setKeyboardModifiersReader(std::function<Qt::KeyboardModifiers()> reader);
