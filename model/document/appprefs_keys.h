#pragma once

// One row per plain key of the preferences file: the key as the file spells
// it and the record's field it is read into and written from. The writer
// and the reader walk the same rows (AppPrefs::boolKeys and the others).

#include <cstdint>

class AppPrefs;

template <class T>
struct AppPrefsKey
{
    const char *key;
    T &(*field)(AppPrefs &prefs);
};
