#pragma once

// The one application object the benchmarks share (offscreen), a widget
// application so that every benchmark can use widgets, pixmaps and fonts
// whichever runs first; the benchmark main makes none. Also installs the
// layer services once.

class QApplication;

QApplication *benchApplication();
