#pragma once

// The bound of a wait for work that must come: it only ends a hung test, so
// it lies far above what the work takes on a machine loaded past its cores.
// A check that something does NOT happen keeps its own short window.
constexpr int kHangMs = 60000;
