#pragma once

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagecache.h"
#include "shapetestsupport.h"

#include <QImage>

#include <memory>

// An image-shape test: a current document with its cache, preferences with
// the image cache on, a top-left origin unless a test changes it.
class BitmapTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        m_previousDocument = appState().document;
        m_previousArea = appState().workspace.activeSize;
        appState().document = &document;
        appState().workspace.activeSize = Point2(0.0f, 0.0f);
        prefs.present = true;
        BitmapShape::setPrefsReader([this] { return prefs; });
        ImageCache::setPreferenceReader([this] { return prefs.useImageCache; });
    }
    void TearDown() override
    {
        BitmapShape::setPrefsReader({});
        ImageCache::setPreferenceReader({});
        BitmapShape::setAlertHook({});
        appState().document = m_previousDocument;
        appState().workspace.activeSize = m_previousArea;
        ShapeTest::TearDown();
    }

    // A grey image whose pixel (x, y) is f(x, y).
    template<typename F>
    static QImage greyImage(int w, int h, F f)
    {
        QImage img(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = uchar(f(x, y));
        return img;
    }

    // Deterministic noise so that sharpening has edges to work on.
    static QImage noiseImage(int w, int h, uint32_t seed = 12345)
    {
        return greyImage(w, h, [&seed](int, int) {
            seed = seed * 1664525u + 1013904223u;
            return int(seed >> 24);
        });
    }

    BitmapPrefs prefs;
    ProjectDocument document;

private:
    ProjectDocument *m_previousDocument = nullptr;
    Point2 m_previousArea;
};
