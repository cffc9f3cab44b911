#include "ui/docks/cutlibrary/cutlibraryhost.h"

CutLibraryHost::~CutLibraryHost() = default;
