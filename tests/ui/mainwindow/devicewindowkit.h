#pragma once

// A window with devices of the program's own types (or of a recording type
// whose answers the test sets) in the preferences' device list, made current
// the way the device combo does it. The test's devices go again afterwards,
// and so does every protocol and connection the window made.

#include "tests/ui/mainwindow/windowfixture.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/support/modalhands.h"
#include "ui/alerts/alertbox.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QSignalBlocker>

#include <functional>

// A device type whose protocol is a RecordingProtocol set up by configure;
// registered only while the object lives.
class CapabilityDeviceType
{
public:
    static inline const QString kName = QStringLiteral("Capability Test");
    explicit CapabilityDeviceType(int connectionType = 10)
        : m_descriptor(kName, QString(), connectionType, &make)
    {
        s_protocolName = kName;
    }
    ~CapabilityDeviceType()
    {
        // The registry never unlinks a node itself.
        ProtocolDescriptor::registry().remove(&m_descriptor);
        s_configure = {};
        s_last = nullptr;
    }
    // Runs on every protocol the type makes; name is the protocol's display name.
    void setUp(std::function<void(RecordingProtocol &)> configure, const QString &name = kName)
    {
        s_configure = std::move(configure);
        s_protocolName = name;
    }
    // The protocol made last (the window owns it).
    static RecordingProtocol *last() { return s_last; }

private:
    static Protocol *make()
    {
        auto *p = new RecordingProtocol(s_protocolName);
        if (s_configure)
            s_configure(*p);
        s_last = p;
        return p;
    }
    static inline std::function<void(RecordingProtocol &)> s_configure;
    static inline QString s_protocolName;
    static inline RecordingProtocol *s_last = nullptr;
    ProtocolDescriptor m_descriptor;
};

class DeviceWindowTest : public WindowTest
{
protected:
    // The window makes the preferences (and so the device list) and frees
    // them with itself.
    void SetUp() override
    {
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return 0;
        });
        WindowTest::SetUp();
        appState().prefs->devices.clear();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // The window's own pair was handed to deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setAlertHandler({});
        AppState &state = appState();
        state.protocol = nullptr;
        state.connection = nullptr;
        state.device = nullptr;
    }

    // A device of the type, bed 400 x 300 mm, in the device list.
    LaserDevice *addDevice(const QString &type, int connectionType, const QString &displayName = QString())
    {
        auto *d = new LaserDevice;
        d->name = type;
        d->connectionTypeId = connectionType;
        d->displayName = displayName.isEmpty() ? type : displayName;
        d->info = QStringLiteral("127.0.0.1");
        d->width = 400.0f;
        d->height = 300.0f;
        appState().prefs->devices.append(d);
        return d;
    }
    // What the device combo does with a chosen row.
    void activate(LaserDevice *device, const QString &port = QString(), bool connectNow = false)
    {
        appState().device = device;
        window().applyDeviceCapabilities(device, port, connectNow);
    }
    Ui::MainWindow &form() { return *window().ui; }
    // The user picks the device in the device list as after start-up; the
    // device switch runs. False when the list does not show it.
    bool chooseInDeviceList(LaserDevice *device)
    {
        {
            const QSignalBlocker quiet(form().cbDeviceList);
            form().cbDeviceList->refreshDevices();
            form().cbDeviceList->setCurrentIndex(-1);
        }
        const int row = form().cbDeviceList->findText(device->displayName);
        if (row < 0)
            return false;
        form().cbDeviceList->setCurrentIndex(row);
        return true;
    }
    // Triggers the action and, once its dialog of class D is the active
    // modal window, lets the hands act on it once (they close it); whether
    // they did.
    template <class D>
    bool useFromMenu(QAction *action, const std::function<void(D &)> &hands)
    {
        return useWhileOpen<D>([action] { action->trigger(); }, hands);
    }
    // The same for any road that opens the dialog (a button, a key).
    template <class D>
    bool useWhileOpen(const std::function<void()> &open, const std::function<void(D &)> &hands)
    {
        ModalHands user;
        user.answer<D>(hands);
        open();
        return user.answered();
    }
    QList<int> startFromItems()
    {
        QList<int> modes;
        for (int i = 0; i < form().cbCutOrigin->count(); ++i)
            modes << form().cbCutOrigin->itemData(i).toInt();
        return modes;
    }

    QList<AlertBoxRequest> boxes;
};
