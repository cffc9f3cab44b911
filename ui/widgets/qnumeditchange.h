#pragma once

// Told whenever a QNumEdit's value changes; the main window implements it
// for its rotate entry.

class QNumEdit;

class QNumEditChange
{
public:
    virtual void numEditChanged(QNumEdit *edit, float value) = 0;

protected:
    ~QNumEditChange() = default;
};
