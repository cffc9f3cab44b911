#pragma once

// What the translators provide to the geometry layer below them; the
// program's start-up installs it.

// The SVG export and transform reader of the nest command.
void installTranslatorServices();
