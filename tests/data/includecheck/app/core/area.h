#pragma once
// The ground floor's overload of area().
struct Box {};
int area(const Box &box);
