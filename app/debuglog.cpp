/*
 * Defines the program's one debug-log flag, off from constant initialisation onwards.
 */
#include "app/debuglog.h"

std::atomic<bool> debugLogFlag{false};
