#pragma once

// The change notices by which the model, the devices and the tools tell the
// main window what to refresh, without knowing the window class.

#include <QEvent>

class QObject;

// What changed, told to the main window. Values are QEvent::User + n; the gap
// 1038 is a number nobody uses any more.
enum LaserEventType : int {
    RepaintCanvas = QEvent::User + 1,
    ViewChanged = QEvent::User + 2,
    DeviceChanged = QEvent::User + 3,
    // The user changed the start-up record's single-instance flag: sent as a
    // LaserEvent_Arg with the new flag (a bool), which the window writes.
    SingleInstanceChanged = QEvent::User + 4,
    ToolInputChanged = QEvent::User + 5,
    ShapesTransformed = QEvent::User + 6,
    UndoStackChanged = QEvent::User + 7,
    UndoPerformed = QEvent::User + 8,
    ProjectReplaced = QEvent::User + 9,
    ShapesAddedOrRemoved = QEvent::User + 10,
    MaterialHeightChanged = QEvent::User + 11,
    ShapesEdited = QEvent::User + 12,
    TextOrLayerEdited = QEvent::User + 13,
    ShapePropertiesChanged = QEvent::User + 14,
    LayersChanged = QEvent::User + 15,
    LayerSelectionChanged = QEvent::User + 16,
    LayerSettingsChanged = QEvent::User + 17,
    LayerListSelectionChanged = QEvent::User + 18,
    DeviceListChanged = QEvent::User + 19,
    FocusCanvas = QEvent::User + 20,
    // 1021 and 1022 are reserved; nothing sends them.
    TabsChanged = QEvent::User + 23,
    SelectDefaultTool = QEvent::User + 24,
    JobFinished = QEvent::User + 25,
    ViewSettingsChanged = QEvent::User + 26,
    LaserPositioned = QEvent::User + 27,
    // 1028 is reserved; nothing sends it.
    WorkAreaStored = QEvent::User + 29,
    WorkAreaChanged = QEvent::User + 30,
    PreferencesReloaded = QEvent::User + 31,
    TransferFailed = QEvent::User + 32,
    FeederChanged = QEvent::User + 33,
    CameraDefaultsChanged = QEvent::User + 34,
    CameraSettingsChanged = QEvent::User + 35,
    SelectLayerShapes = QEvent::User + 36,
    ReselectDevice = QEvent::User + 37,
    ToolSettingsChanged = QEvent::User + 39,
    ToolStateChanged = QEvent::User + 40,
};

// A change notice for the main window. Sent synchronously on the GUI thread,
// or posted from any thread.
class LaserEvent : public QEvent
{
public:
    explicit LaserEvent(int type) : QEvent(static_cast<QEvent::Type>(type)) {}
    ~LaserEvent() override;

    // GUI thread only: the receiver's handler runs in the caller's stack.
    static bool send(int type);
    // Any thread: the event queue owns the event and handles it later.
    static void post(int type);

    // The main window sets itself here before anything is sent.
    static void setReceiver(QObject *receiver);
    static QObject *receiver();

protected:
    static bool deliver(QEvent *event);
};

// The same notice with one pointer-sized argument whose meaning depends on
// the type (the sender for 1039/1040, the layer for 1017).
class LaserEvent_Arg : public LaserEvent
{
public:
    LaserEvent_Arg(int type, void *arg) : LaserEvent(type), arg(arg) {}
    ~LaserEvent_Arg() override;

    static bool send(int type, void *arg);

    void *arg;
};
