#pragma once
#include "app/core/hooks.h"
// A class with a static hook, and a static setter of a plain value.
class Observer
{
public:
    static void setSink(Hook hook);
    static void setLevel(int level);
};
