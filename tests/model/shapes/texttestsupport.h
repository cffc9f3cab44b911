/*
 * Loads the font once per test suite, skips tests when it is unavailable, and puts the global text
 * switches back to their defaults around each test, so that one test cannot change the layout of
 * the next.
 */
#pragma once

// A text-shape fixture over DejaVu Sans.

#include "model/shapes/textshape.h"

#include "shapetestsupport.h"

#include <QFontDatabase>

#include <memory>

class TextFixture : public ShapeTest
{
protected:
    static void SetUpTestSuite()
    {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // A negative id means the font failed to load; the family then stays empty, which SetUp
        // takes as the sign to skip.
        if (id >= 0)
            s_family = QFontDatabase::applicationFontFamilies(id).value(0);
    }

    void SetUp() override
    {
        if (s_family.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        textQuickPreview = false;
        variableTextEnabled = false;
        setTextMirrorReader(nullptr);
    }

    void TearDown() override
    {
        setTextMirrorReader(nullptr);
        ShapeTest::TearDown();
    }

    // Weld off unless asked: most tests look at glyph placement, not at the union.
    std::unique_ptr<TextShape> make(const QString &s, float height = 10.0f, bool keepWeld = false)
    {
        auto t = std::make_unique<TextShape>();
        t->font.family = s_family;
        t->font.displayName = s_family;
        t->font.font = QFont(s_family);
        t->height = height;
        if (!keepWeld)
            t->weld = 0;
        t->setText(s);
        return t;
    }

    static inline QString s_family;
};

// Inline because several test sources include this header.
inline TextMirrorFlags mirrorXOnly()
{
    return {true, false};
}
