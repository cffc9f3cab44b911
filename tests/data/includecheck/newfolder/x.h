#pragma once
// A folder nobody placed.
