#pragma once

// Test bytes written out by hand as a list of numbers, for the tests of
// controller and job-file byte streams.

#include <QByteArray>

#include <initializer_list>

// Each number is one byte (only its low eight bits count).
inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}
