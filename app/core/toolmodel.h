#pragma once

// The machine head as the program knows it: what the controller reports, what
// the user asks for in the jog and tool panels, and the model joining the two.

#include <QObject>
#include <QRecursiveMutex>
#include <QSet>

class ControlWidgetBase;

// A head position on up to four axes; an axis without its valid flag has no
// known value.
class ToolPosition
{
public:
    enum Axis { X = 0, Y = 1, Z = 2, U = 3, AxisCount = 4 };

    ToolPosition();
    ToolPosition(float x, float y);
    ToolPosition(float x, float y, float z);
    ToolPosition(float x, float y, float z, float u);

    // Takes every valid incoming axis that differs (or was unknown here).
    bool merge(const ToolPosition &incoming);
    void invalidate();

    float value(int axis) const { return m_value[axis]; }
    bool isValid(int axis) const { return m_valid[axis]; }
    void set(int axis, float v)
    {
        m_value[axis] = v;
        m_valid[axis] = true;
    }

    float x() const { return m_value[X]; }
    float y() const { return m_value[Y]; }
    float z() const { return m_value[Z]; }
    float u() const { return m_value[U]; }

    // Valid per axis only where both sides are valid.
    friend ToolPosition operator+(const ToolPosition &a, const ToolPosition &b);
    friend ToolPosition operator-(const ToolPosition &a, const ToolPosition &b);

private:
    float m_value[AxisCount];
    bool m_valid[AxisCount];
};

enum PositionKind : qint32 {
    Relative = 0,
    Machine = 1,
    Work = 2,
};

// What the machine reports. Written by protocol threads and read by the GUI;
// every access takes `lock`, and `updated` is emitted with it held. The
// positions and the work offset are unknown until a controller reports them:
// a head never heard from is not at machine zero.
class ToolState : public QObject
{
    Q_OBJECT
public:
    ToolState();
    ~ToolState() override;

    void setPositions(const ToolPosition &pos, void *sender);
    void setPosition(const ToolPosition &pos, int kind, void *sender);
    void setWorkOffset(const ToolPosition &pos, void *sender);
    // Every position and the work offset become unknown (a lost connection).
    void forgetPositions(void *sender);
    void setLaserOn(bool on, void *sender);
    void setCoolantOn(bool on, void *sender);
    void setVacuumOn(bool on, void *sender);
    void setLaserPower(float power, void *sender);
    void setWorkOriginZeroed(bool zeroed);

    bool isLaserOn() const;
    bool isCoolantOn() const;
    bool isVacuumOn() const;
    float laserPower() const;
    bool isWorkOriginZeroed() const;
    ToolPosition workOffset() const;

    ToolPosition position(int kind) const;
    ToolPosition convertPosition(const ToolPosition &pos, int fromKind, int toKind) const;

signals:
    void updated(void *sender);

private:
    ToolPosition machinePosition;
    ToolPosition workPosition;
    ToolPosition workOffsetPos;
    bool laserOn = false;
    float laserPowerValue = 0.0f;
    bool vacuumOn = false;
    bool coolantOn = false;
    bool workOriginZeroed = false;
    mutable QRecursiveMutex lock;
};

// What the user asks for. GUI thread only.
class ToolSettings : public QObject
{
    Q_OBJECT
public:
    ToolSettings();
    ~ToolSettings() override;

    void setJogDistance(float v, void *sender);
    void setJogZDistance(float v, void *sender);
    void setJogSpeed(float v, void *sender);
    void setJogZSpeed(float v, void *sender);
    void setJogContinuous(bool on, void *sender);
    void setJogFromOrigin(bool on, void *sender);
    void setToolOn(bool on, void *sender);
    void setCoolantRequested(bool on, void *sender);
    void setVacuumRequested(bool on, void *sender);
    void setToolPower(float v, void *sender);
    void setGotoX(float v, void *sender);
    void setGotoY(float v, void *sender);
    void mergeGotoPosition(const ToolPosition &pos, void *sender);

    float jogDistance() const { return m_jogDistance; }
    float jogZDistance() const { return m_jogZDistance; }
    float effectiveJogSpeed() const { return m_jogSpeed; }
    float effectiveJogZSpeed() const { return m_jogZSpeed; }
    bool jogContinuous() const { return m_jogContinuous; }
    bool jogFromOrigin() const { return m_jogFromOrigin != 0; }
    bool toolOn() const { return m_toolOn; }
    float toolPower() const { return m_toolPower; }
    bool coolantRequested() const { return m_coolantRequested; }
    bool vacuumRequested() const { return m_vacuumRequested; }
    ToolPosition gotoPosition() const { return m_gotoPosition; }

signals:
    void updated(void *sender);

private:
    void changeFloat(float &field, float v, void *sender);
    void changeBool(bool &field, bool v, void *sender);
    void changeGoto(int axis, float v, void *sender);

    ToolPosition m_gotoPosition;
    float m_jogDistance = 0.0f;
    float m_jogZDistance = 0.0f;
    float m_jogSpeed = 0.0f;
    float m_jogZSpeed = 0.0f;
    bool m_jogContinuous = false;
    qint32 m_jogFromOrigin = 1;
    bool m_toolOn = false;
    float m_toolPower = 0.0f;
    bool m_coolantRequested = false;
    bool m_vacuumRequested = false;
};

// The machine-head model the GUI and the protocols share. Lives on the GUI
// thread; changes become LaserEvents 1039 and 1040 there.
class ToolModel : public QObject
{
    Q_OBJECT
public:
    // The jog panels live in the widget layer, which installs how they are
    // told about settings changes.
    using ControlWidgetNotifier = void (*)(ControlWidgetBase *widget, void *source);

    ToolModel();
    ~ToolModel() override;

    void connectParts();

    ToolState &state() { return m_state; }
    const ToolState &state() const { return m_state; }
    ToolSettings &settings() { return m_settings; }
    const ToolSettings &settings() const { return m_settings; }

    void registerControlWidget(ControlWidgetBase *widget);
    void unregisterControlWidget(ControlWidgetBase *widget);
    void refreshControlWidgets(void *source);
    const QSet<ControlWidgetBase *> &controlWidgets() const { return m_controlWidgets; }

    static void setControlWidgetNotifier(ControlWidgetNotifier notifier);

private slots:
    void _onSettingsChanged(void *sender);
    void _onStateChanged(void *sender);

private:
    ToolState m_state;
    ToolSettings m_settings;
    QSet<ControlWidgetBase *> m_controlWidgets;
};
