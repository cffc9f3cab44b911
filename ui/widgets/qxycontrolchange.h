#pragma once

// Told whenever one value of a QXYControl changes (isX: the first of the
// pair); the main window implements it for its edit bar.

class QXYControl;

class QXYControlChange
{
public:
    virtual void xyControlChanged(QXYControl *control, bool isX, float value) = 0;

protected:
    ~QXYControlChange() = default;
};
