#pragma once
// A point of the fixture tree.
struct Point {};
