// The head model's parts: every setter emits only on a real change, tagged
// with its sender, and the model turns those signals into change notices.

#include "app/core/toolmodel.h"

#include "app/core/laserevent.h"

#include <QMetaType>
#include <QMutexLocker>

// ---- ToolPosition ----------------------------------------------------------

ToolPosition::ToolPosition() : ToolPosition(0.0f, 0.0f, 0.0f, 0.0f) {}

// Z and U stay unknown, so merging this position into another one leaves those two axes as they
// were there.
ToolPosition::ToolPosition(float x, float y)
    : m_value{x, y, 0.0f, 0.0f}, m_valid{true, true, false, false}
{
}

ToolPosition::ToolPosition(float x, float y, float z)
    : m_value{x, y, z, 0.0f}, m_valid{true, true, true, false}
{
}

ToolPosition::ToolPosition(float x, float y, float z, float u)
    : m_value{x, y, z, u}, m_valid{true, true, true, true}
{
}

// Axes that are unknown in the incoming position keep their old value here. Merging (1, 5) into
// (1, 2, 3) changes only Y, gives (1, 5, 3) and returns true; merging it again returns false.
bool ToolPosition::merge(const ToolPosition &incoming)
{
    bool changed = false;
    for (int i = 0; i < AxisCount; ++i) {
        if (!incoming.m_valid[i])
            continue;
        // The flag is tested as well as the value, because an invalidated axis still holds its old
        // number. Without that test, a report of the same number would leave the axis unknown.
        if (!m_valid[i] || m_value[i] != incoming.m_value[i]) {
            m_value[i] = incoming.m_value[i];
            m_valid[i] = true;
            changed = true;
        }
    }
    return changed;
}

// Only the flags are cleared; the numbers stay, so check isValid() before using value().
void ToolPosition::invalidate()
{
    for (bool &v : m_valid)
        v = false;
}

ToolPosition operator+(const ToolPosition &a, const ToolPosition &b)
{
    // The default constructor marks all axes valid, but the loop overwrites every flag and value,
    // so none of that survives in the result.
    ToolPosition r;
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        r.m_valid[i] = a.m_valid[i] && b.m_valid[i];
        r.m_value[i] = a.m_value[i] + b.m_value[i];
    }
    return r;
}

ToolPosition operator-(const ToolPosition &a, const ToolPosition &b)
{
    ToolPosition r;
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        r.m_valid[i] = a.m_valid[i] && b.m_valid[i];
        r.m_value[i] = a.m_value[i] - b.m_value[i];
    }
    return r;
}

// ---- ToolState -------------------------------------------------------------

ToolState::ToolState()
{
    // A default ToolPosition is a valid zero on all four axes, so the flags have to be cleared
    // here for the head to start out unknown.
    machinePosition.invalidate();
    workPosition.invalidate();
    workOffsetPos.invalidate();
}

ToolState::~ToolState() = default;

void ToolState::forgetPositions(void *sender)
{
    QMutexLocker guard(&lock);
    // This has to be worked out before the flags are cleared. One valid axis in any of the three
    // positions is enough to emit, and a second call in a row emits nothing.
    bool known = false;
    for (int axis = 0; axis < ToolPosition::AxisCount; ++axis)
        known = known || machinePosition.isValid(axis) || workPosition.isValid(axis) ||
                workOffsetPos.isValid(axis);
    machinePosition.invalidate();
    workPosition.invalidate();
    workOffsetPos.invalidate();
    if (known)
        emit updated(sender);
}

// Merges the same coordinates into both the machine and the work position, and emits at most once
// even if both change. The work offset is not touched.
void ToolState::setPositions(const ToolPosition &pos, void *sender)
{
    QMutexLocker guard(&lock);
    // Both merges must run, so no short-circuit.
    const bool machineChanged = machinePosition.merge(pos);
    const bool workChanged = workPosition.merge(pos);
    if (machineChanged || workChanged)
        emit updated(sender);
}

void ToolState::setPosition(const ToolPosition &pos, int kind, void *sender)
{
    // Relative is not stored anywhere, so it is ignored here like any unknown kind.
    if (kind != Machine && kind != Work)
        return;
    QMutexLocker guard(&lock);
    ToolPosition &target = kind == Machine ? machinePosition : workPosition;
    if (target.merge(pos))
        emit updated(sender);
}

void ToolState::setWorkOffset(const ToolPosition &pos, void *sender)
{
    QMutexLocker guard(&lock);
    if (workOffsetPos.merge(pos))
        emit updated(sender);
}

void ToolState::setLaserOn(bool on, void *sender)
{
    // The mutex is recursive, so a slot that runs directly inside the emit below can call the
    // getters on this thread without deadlocking.
    QMutexLocker guard(&lock);
    if (laserOn == on)
        return;
    laserOn = on;
    emit updated(sender);
}

void ToolState::setCoolantOn(bool on, void *sender)
{
    QMutexLocker guard(&lock);
    if (coolantOn == on)
        return;
    coolantOn = on;
    emit updated(sender);
}

void ToolState::setVacuumOn(bool on, void *sender)
{
    QMutexLocker guard(&lock);
    if (vacuumOn == on)
        return;
    vacuumOn = on;
    emit updated(sender);
}

void ToolState::setLaserPower(float power, void *sender)
{
    QMutexLocker guard(&lock);
    if (laserPowerValue == power)
        return;
    laserPowerValue = power;
    emit updated(sender);
}

// Emits nothing, so a new value is seen only by calling isWorkOriginZeroed().
void ToolState::setWorkOriginZeroed(bool zeroed)
{
    QMutexLocker guard(&lock);
    workOriginZeroed = zeroed;
}

bool ToolState::isLaserOn() const
{
    QMutexLocker guard(&lock);
    return laserOn;
}

bool ToolState::isCoolantOn() const
{
    QMutexLocker guard(&lock);
    return coolantOn;
}

bool ToolState::isVacuumOn() const
{
    QMutexLocker guard(&lock);
    return vacuumOn;
}

float ToolState::laserPower() const
{
    QMutexLocker guard(&lock);
    return laserPowerValue;
}

bool ToolState::isWorkOriginZeroed() const
{
    QMutexLocker guard(&lock);
    return workOriginZeroed;
}

ToolPosition ToolState::workOffset() const
{
    QMutexLocker guard(&lock);
    // The copy is made before the guard releases the lock, so a caller never gets axes from two
    // different reports.
    return workOffsetPos;
}

ToolPosition ToolState::position(int kind) const
{
    // Relative and unknown kinds give zero with every axis marked valid, not an unknown position.
    if (kind != Machine && kind != Work)
        return ToolPosition(0.0f, 0.0f, 0.0f, 0.0f);
    QMutexLocker guard(&lock);
    return kind == Machine ? machinePosition : workPosition;
}

// An axis of the result is valid only if it is valid both in pos and in the stored position used.
// Converting an X/Y position therefore leaves Z and U unknown, and before any report every axis of
// a real conversion is unknown.
ToolPosition ToolState::convertPosition(const ToolPosition &pos, int fromKind, int toKind) const
{
    const auto known = [](int k) { return k == Relative || k == Machine || k == Work; };
    if (fromKind == toKind || !known(fromKind) || !known(toKind))
        return pos;

    QMutexLocker guard(&lock);
    switch (fromKind) {
    case Relative:
        // A relative position is a distance from the current head position: 5 with the head at
        // machine 100 becomes 105.
        return pos + (toKind == Machine ? machinePosition : workPosition);
    case Machine:
        // Work is machine minus the work offset: machine 100 with an offset of 10 is work 90. The
        // Work case below adds the 10 back.
        return toKind == Relative ? pos - machinePosition : pos - workOffsetPos;
    default: // Work
        return toKind == Relative ? pos - workPosition : pos + workOffsetPos;
    }
}

// ---- ToolSettings ----------------------------------------------------------

ToolSettings::ToolSettings() = default;
ToolSettings::~ToolSettings() = default;

// The field is one of this object's own members, passed by reference. There is no lock, which
// relies on the settings staying on the GUI thread.
void ToolSettings::changeFloat(float &field, float v, void *sender)
{
    if (field == v)
        return;
    field = v;
    emit updated(sender);
}

void ToolSettings::changeBool(bool &field, bool v, void *sender)
{
    if (field == v)
        return;
    field = v;
    emit updated(sender);
}

// An axis that is not yet valid counts as changed even if its stored number equals v.
void ToolSettings::changeGoto(int axis, float v, void *sender)
{
    if (m_gotoPosition.isValid(axis) && m_gotoPosition.value(axis) == v)
        return;
    m_gotoPosition.set(axis, v);
    emit updated(sender);
}

void ToolSettings::setJogDistance(float v, void *sender) { changeFloat(m_jogDistance, v, sender); }
void ToolSettings::setJogZDistance(float v, void *sender) { changeFloat(m_jogZDistance, v, sender); }
void ToolSettings::setJogSpeed(float v, void *sender) { changeFloat(m_jogSpeed, v, sender); }
void ToolSettings::setJogZSpeed(float v, void *sender) { changeFloat(m_jogZSpeed, v, sender); }
void ToolSettings::setJogContinuous(bool on, void *sender) { changeBool(m_jogContinuous, on, sender); }
void ToolSettings::setJogFromOrigin(bool on, void *sender)
{
    // The field is an integer, so changeBool() cannot take it. It starts at 1, so passing true to
    // a new object emits nothing.
    const qint32 v = on ? 1 : 0;
    if (m_jogFromOrigin == v)
        return;
    m_jogFromOrigin = v;
    emit updated(sender);
}
void ToolSettings::setToolOn(bool on, void *sender) { changeBool(m_toolOn, on, sender); }
void ToolSettings::setCoolantRequested(bool on, void *sender) { changeBool(m_coolantRequested, on, sender); }
void ToolSettings::setVacuumRequested(bool on, void *sender) { changeBool(m_vacuumRequested, on, sender); }
void ToolSettings::setToolPower(float v, void *sender) { changeFloat(m_toolPower, v, sender); }
void ToolSettings::setGotoX(float v, void *sender) { changeGoto(ToolPosition::X, v, sender); }
void ToolSettings::setGotoY(float v, void *sender) { changeGoto(ToolPosition::Y, v, sender); }

// Several axes can change here with a single signal, whereas setGotoX() followed by setGotoY() can
// emit two.
void ToolSettings::mergeGotoPosition(const ToolPosition &pos, void *sender)
{
    if (m_gotoPosition.merge(pos))
        emit updated(sender);
}

// ---- ToolModel -------------------------------------------------------------

namespace {
// Shared by all ToolModel objects. While it is null, refreshControlWidgets() does nothing.
ToolModel::ControlWidgetNotifier s_notifier = nullptr;

void registerToolTypes()
{
    // A static local is initialised once, even with several threads, so later models skip the
    // registration.
    static const bool once = [] {
        qRegisterMetaType<ToolModel>("ToolModel");
        qRegisterMetaType<ToolState>("ToolState");
        qRegisterMetaType<ToolSettings>("ToolSettings");
        return true;
    }();
    (void)once;
}
} // namespace

ToolModel::ToolModel()
{
    registerToolTypes();
}

ToolModel::~ToolModel() = default;

// The constructor does not make these connections; until this runs, no change becomes a
// LaserEvent. Call it once, as a second call would connect again and send each event twice.
void ToolModel::connectParts()
{
    // Auto connection: a state change on a protocol thread arrives here
    // queued, on the GUI thread, with the sender carried by value.
    connect(&m_settings, &ToolSettings::updated, this, &ToolModel::_onSettingsChanged);
    connect(&m_state, &ToolState::updated, this, &ToolModel::_onStateChanged);
}

// A null sender still stores the value and emits updated(), but no LaserEvent follows.
// _onStateChanged() has the same rule.
void ToolModel::_onSettingsChanged(void *sender)
{
    if (sender)
        LaserEvent_Arg::send(ToolSettingsChanged, sender);
}

void ToolModel::_onStateChanged(void *sender)
{
    if (sender)
        LaserEvent_Arg::send(ToolStateChanged, sender);
}

// The set keeps bare pointers and does not own them, so a widget must be unregistered before it is
// destroyed. Registering one twice has no further effect.
void ToolModel::registerControlWidget(ControlWidgetBase *widget)
{
    m_controlWidgets.insert(widget);
}

void ToolModel::unregisterControlWidget(ControlWidgetBase *widget)
{
    m_controlWidgets.remove(widget);
}

void ToolModel::refreshControlWidgets(void *source)
{
    if (!s_notifier)
        return;
    // A panel may unregister another while refreshing; walk a copy.
    const QSet<ControlWidgetBase *> widgets = m_controlWidgets;
    for (ControlWidgetBase *w : widgets) {
        // The copy can still hold a widget that was unregistered earlier in this loop, so the live
        // set is checked before each call. A widget registered during the loop waits for the next
        // refresh.
        if (m_controlWidgets.contains(w))
            s_notifier(w, source);
    }
}

// Replaces any earlier notifier; passing null turns refreshes off.
void ToolModel::setControlWidgetNotifier(ControlWidgetNotifier notifier)
{
    s_notifier = notifier;
}
