// Range checks of JSON numbers against the fields they are read into.

#include "app/core/jsonnumber.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

// Copies a JSON number into a typed field only after a range check, leaving the field untouched on
// refusal. Integers are truncated before the comparison, so -0.7 fits an unsigned field as 0 and
// 4294967295.9 fits as 4294967295.
template <class T>
JsonNumberFit integerFit(const QJsonValue &value, T &target)
{
    if (!value.isDouble())
        return JsonNumberFit::NotANumber;
    const double d = std::trunc(value.toDouble());
    // Written so that NaN fails too.
    if (!(d >= double(std::numeric_limits<T>::min()) && d <= double(std::numeric_limits<T>::max())))
        return JsonNumberFit::OutOfRange;
    target = T(d);
    return JsonNumberFit::Fits;
}

} // namespace

JsonNumberFit jsonNumberFit(const QJsonValue &value, float &target)
{
    if (!value.isDouble())
        return JsonNumberFit::NotANumber;
    const double d = value.toDouble();
    // The comparison is negated so that NaN is refused as well; 1e39 is refused because a float
    // ends near 3.4e38.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
        return JsonNumberFit::OutOfRange;
    target = float(d);
    return JsonNumberFit::Fits;
}

JsonNumberFit jsonNumberFit(const QJsonValue &value, int32_t &target)
{
    return integerFit(value, target);
}

JsonNumberFit jsonNumberFit(const QJsonValue &value, uint32_t &target)
{
    return integerFit(value, target);
}

void warnJsonNumberRefused(const QString &key, double value)
{
    // Seventeen digits identify a double exactly, so a value just past a limit is not rounded to
    // look as if it fitted.
    qWarning().noquote() << QStringLiteral("\"%1\": %2 is out of range and was ignored")
                                .arg(key, QString::number(value, 'g', 17));
}
