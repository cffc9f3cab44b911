#pragma once

// What long operations below the widget layer report to: the widget layer
// wraps its progress dialog in one (ui/dialogprogress.h).
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
};
