#include "io/svgtranslator.h"

#include "tests/model/shapes/shapetestsupport.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

QDomElement elementWithTransform(const QString &transform)
{
    static QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("g"));
    if (!transform.isNull())
        e.setAttribute(QStringLiteral("transform"), transform);
    return e;
}

} // namespace

TEST(SvgParseTransform, ListsReadLeftToRightAsSvgMeansThem)
{
    const struct {
        const char *transform; // null: no attribute
        Point2 in;
        Point2 out;
    } cases[] = {
        {nullptr, {1, 2}, {1, 2}},
        {"", {1, 2}, {1, 2}},
        {"translate(5)", {1, 1}, {6, 1}},
        {"scale(2)", {1, 1}, {2, 2}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90,10,10)", {10, 0}, {20, 10}},
        {"translate(10,0) scale(2)", {1, 1}, {12, 2}},
        {"scale(2) translate(10,0)", {1, 1}, {22, 2}},
        {"translate(10,0) matrix(1,0,0,1,5,5)", {1, 1}, {16, 6}},
        {"translate(10 20)", {0, 0}, {10, 20}},
        {"translate( 10 , 20 )", {0, 0}, {10, 20}},
        // Too few numbers: nothing, and the stray number ends the reading.
        {"matrix(1 0 0 1)", {1, 1}, {1, 1}},
        // Skews in list order: translate first, then x += tan(30°) y.
        {"skewX(30) translate(5,5)", {1, 1}, {6 + 6 * 0.57735027f, 6}},
        {"skewX(45)", {1, 1}, {2, 1}},
        {"skewY(45)", {1, 1}, {1, 2}},
        {"translate(5,0) skewY(-45) scale(2)", {1, 1}, {7, 0}},
        {"skewX()", {1, 1}, {1, 1}},
        // The angle about the origin, then the leftover 10 stops it.
        {"rotate(90,10) translate(5,5)", {1, 0}, {0, 1}},
        // A third number after translate stops the reading after it.
        {"translate(1,2,3) scale(2)", {0, 0}, {1, 2}},
        // Keywords are case-sensitive.
        {"Translate(5,5)", {1, 1}, {1, 1}},
    };
    for (const auto &c : cases) {
        const QDomElement e = elementWithTransform(c.transform ? QString::fromLatin1(c.transform) : QString());
        const Point2 p = SVGTranslator::parseTransform(e).map(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-4) << (c.transform ? c.transform : "(none)");
        EXPECT_NEAR(p.y, c.out.y, 1e-4) << (c.transform ? c.transform : "(none)");
    }
}

TEST(SvgParseTransform, UnknownWordIsLogged)
{
    DebugCapture capture;
    SVGTranslator::parseTransform(elementWithTransform(QStringLiteral("skewZ(30) translate(5,5)")));
    ASSERT_FALSE(capture.lines().isEmpty());
    EXPECT_EQ(capture.lines().last(), QStringLiteral("Unknown transform type: skewZ"));
}
