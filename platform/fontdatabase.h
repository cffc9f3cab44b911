#pragma once

// Makes Qt rebuild its font list, so fonts installed while the program runs
// appear in the font lists. Linux sends no font-change message, so this runs
// only where the program is asked to refresh.
void refreshFontDatabase();
