#pragma once

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/pathshape.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <memory>

// The preferences the previews read, for the scope's life.
struct PreviewPrefsScope
{
    PreviewPrefsScope(bool mirrorX = false, bool mirrorY = false)
    {
        previous = appState().prefs;
        prefs.mirrorX = mirrorX;
        prefs.mirrorY = mirrorY;
        appState().prefs = &prefs;
    }
    ~PreviewPrefsScope() { appState().prefs = previous; }
    AppPrefs prefs;
    AppPrefs *previous = nullptr;
};

// A layer of one sub-layer kind, in a colour.
inline std::unique_ptr<CutSetting> colourLayer(const QColor &colour, int type = CutType_Line)
{
    auto layer = std::make_unique<CutSetting>();
    layer->paletteEntry->color = colour;
    layer->subLayers.first().type = type;
    return layer;
}

// A closed axis-parallel rectangle in world coordinates.
inline std::unique_ptr<PathShape> rectPath(float x, float y, float w, float h, CutSetting *layer)
{
    auto p = std::make_unique<PathShape>();
    p->verts.append(Vert(x, y));
    p->verts.append(Vert(x + w, y));
    p->verts.append(Vert(x + w, y + h));
    p->verts.append(Vert(x, y + h));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    p->layer = layer;
    return p;
}

// A picture of one grey at 10 pixels per mm, centred on (cx, cy).
inline std::unique_ptr<BitmapShape> greyPicture(int w, int h, int grey, float cx, float cy,
                                                CutSetting *layer)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(QColor(grey, grey, grey));
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    auto b = std::make_unique<BitmapShape>();
    b->layer = layer;
    b->setImage(image, false, false, false);
    b->translate(Point2(cx, cy));
    return b;
}

// The smallest rectangle holding every pixel that is not (opaque) white.
inline QRect drawnBox(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            if (qAlpha(c) != 0 && (c & 0xFFFFFFu) != 0xFFFFFFu)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
