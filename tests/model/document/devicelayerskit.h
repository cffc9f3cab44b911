#pragma once

// The program's layer lists as the main window builds them (C00-C29, T1,
// T2 and the array layer; 30 image layers) on the program-wide record, a
// preferences record owning one device made current, and a recorder of the
// notices sent to the main window. Everything goes when the fixture does.

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"

#include <QAction>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

class LaserEventRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        types.append(int(e->type()));
        return true;
    }
    QList<int> types;
};

class DeviceLayersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppState &s = appState();
        savedPrefs = s.prefs;
        savedDevice = s.device;
        savedIndex = s.currentLayerIndex;
        for (int i = 0; i < 30; ++i)
            actions.append(new QAction(QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'))));
        actions.append(new QAction(QStringLiteral("T1")));
        actions.append(new QAction(QStringLiteral("T2")));
        buildDefaultLayers(s, actions);
        s.prefs = &prefs;
        LaserEvent::setReceiver(&recorder);
    }
    void TearDown() override
    {
        AppState &s = appState();
        LaserEvent::setReceiver(nullptr);
        s.device = savedDevice;
        s.prefs = savedPrefs;
        s.currentLayerIndex = savedIndex;
        // The devices' layers point at palette entries: they go first.
        prefs.devices.clear();
        freeDefaultLayers(s);
        qDeleteAll(actions);
    }

    // A device of that type, owned by the preferences and made current.
    LaserDevice *makeCurrentDevice(const QString &type)
    {
        auto *d = new LaserDevice;
        d->name = type;
        prefs.devices.append(d);
        appState().device = d;
        return d;
    }
    // A layer for a device list, on the palette entry of index.
    static CutSetting *deviceLayer(int index, bool image, float speed, const QString &name)
    {
        auto *c = new CutSetting;
        c->setPaletteEntry(appState().palette.at(index));
        c->subLayer(0).speed = speed;
        if (image)
            c->subLayer(0).type = CutType_Image;
        c->name = name;
        return c;
    }
    static CutSetting *vec(int i) { return appState().defaultVectorCuts.at(i); }
    static CutSetting *img(int i) { return appState().defaultImageCuts.at(i); }

    AppPrefs prefs;
    LaserEventRecorder recorder;
    QList<QAction *> actions;

private:
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    qint32 savedIndex = -1;
};
