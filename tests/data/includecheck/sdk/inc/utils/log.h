#pragma once
// The SDK log.
class Log
{
public:
    void write();
};
