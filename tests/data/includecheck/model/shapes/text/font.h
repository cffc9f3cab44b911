#pragma once
// A folder the fixture's map does not name.
struct Font {};
