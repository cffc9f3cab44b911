#pragma once

// The plain keys of the preferences file and the record's field each one
// is read into and written from, by JSON type. One row per key; the reader
// and the writer walk the same rows.

#include <QString>

#include <cstdint>
#include <span>

class AppPrefs;

template <class T>
struct AppPrefsKey
{
    const char *key;
    T &(*field)(AppPrefs &prefs);
};

std::span<const AppPrefsKey<bool>> appPrefsBoolKeys();
std::span<const AppPrefsKey<int32_t>> appPrefsIntKeys();
std::span<const AppPrefsKey<float>> appPrefsFloatKeys();
std::span<const AppPrefsKey<QString>> appPrefsStringKeys();
