// The SVG translator's name and factory, the number text of the export and
// the "transform" attribute reader shared by the import and nesting.

#include "io/svgtranslator.h"

#include <QDebug>
#include <QDomElement>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Formats numbers for the SVG export, gives the translator its name and factory, and folds an
// element's transform list into one matrix. The reader splits the attribute into words and
// numbers, then handles one keyword at a time, multiplying its matrix onto the left of the
// accumulated one. The left factor acts on a point first, so the last entry of the list is applied
// first. None of these functions keeps state between calls.
QString formatSvgNumber(double value)
{
    QString text = QString::asprintf("%.6f", value);
    // The six decimals guarantee a point in a finite number, so the cut ends there and zeros of
    // the integer part survive: 100.000000 becomes "100." and then "100".
    while (text.size() >= 2 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.size() >= 2 && text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString SVGTranslator::name() const
{
    return QStringLiteral("SVG");
}

Translator *SVGTranslator::create()
{
    return new SVGTranslator;
}

Matrix2 SVGTranslator::parseTransform(const QDomElement &element)
{
    Matrix2 acc;
    const QString text = element.attribute(QStringLiteral("transform"));
    if (text.isEmpty())
        return acc;
    // Brackets, commas and blanks all separate, so "translate(10,0) scale(2)" gives translate, 10,
    // 0, scale, 2. That list takes the point (1,0) to (2,0) and then to (12,0).
    static const QRegularExpression separators(QStringLiteral("[\\s(),]+"));
    const QStringList tokens = text.split(separators, Qt::SkipEmptyParts);

    qsizetype at = 0;
    while (at < tokens.size()) {
        const QString &keyword = tokens.at(at);
        double numbers[6] = {};
        int n = 0;
        for (qsizetype k = at + 1; k < tokens.size(); ++k) {
            bool ok = false;
            const double v = tokens.at(k).toDouble(&ok);
            if (!ok)
                break;
            // Numbers past the sixth are counted but not stored, which keeps the write inside the
            // array.
            if (n < 6)
                numbers[n] = v;
            ++n;
        }
        const auto f = [&](int i) { return float(numbers[i]); };
        if (keyword == QLatin1String("translate") || keyword == QLatin1String("scale")) {
            if (n >= 1) {
                const bool translate = keyword == QLatin1String("translate");
                // A missing second number means no vertical move for translate, but the same
                // factor on both axes for scale.
                const float second = n >= 2 ? f(1) : (translate ? 0.0f : f(0));
                const Matrix2 m = translate ? Matrix2(1, 0, 0, 1, f(0), second) : Matrix2(f(0), 0, 0, second, 0, 0);
                acc = m * acc;
            }
            // Steps over the keyword and the numbers used. A surplus number is then taken as the
            // next keyword and ends the reading, with what was accumulated so far returned.
            at += 1 + std::min(n, 2);
        } else if (keyword == QLatin1String("rotate")) {
            if (n >= 1) {
                const double radians = numbers[0] * M_PI / 180.0;
                const float cs = float(std::cos(radians));
                const float sn = float(std::sin(radians));
                // The centre counts only when both coordinates are there; otherwise the turn is
                // about the origin.
                const Point2 centre = n >= 3 ? Point2(f(1), f(2)) : Point2();
                const Matrix2 rotation =
                    Matrix2::fromTranslation(-centre) * Matrix2(cs, sn, -sn, cs, 0, 0) * Matrix2::fromTranslation(centre);
                acc = rotation * acc;
            }
            at += 1 + (n >= 3 ? 3 : std::min(n, 1));
        } else if (keyword == QLatin1String("skewX") || keyword == QLatin1String("skewY")) {
            if (n >= 1) {
                const float t = float(std::tan(numbers[0] * M_PI / 180.0));
                // skewX(45) has t = 1 and takes (0,10) to (10,10).
                const Matrix2 skew = keyword == QLatin1String("skewX") ? Matrix2(1, 0, t, 1, 0, 0)
                                                                       : Matrix2(1, t, 0, 1, 0, 0);
                acc = skew * acc;
            }
            at += 1 + std::min(n, 1);
        } else if (keyword == QLatin1String("matrix")) {
            if (n >= 6) {
                acc = Matrix2(f(0), f(1), f(2), f(3), f(4), f(5)) * acc;
                at += 7;
            } else {
                at += 1;
            }
        } else {
            qDebug().noquote() << "Unknown transform type:" << keyword;
            break;
        }
    }
    return acc;
}
