// Field expressions on muParser, with the functions users expect and this
// file's own number reader, so that no result depends on the C locale.

#include "app/core/expression.h"

#include <muParserBase.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kMaxExponent = 511;
constexpr int kMaxDigits = 18;
// 10 to the powers 1, 2, 4, ..., 256: one entry per bit of the exponent.
constexpr double kPowersOf10[] = {10., 100., 1.0e4, 1.0e8, 1.0e16, 1.0e32, 1.0e64, 1.0e128, 1.0e256};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double parseDecimalNumber(const char *text, const char **end)
{
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    // Mantissa: digits with at most one point; sizes count the point too.
    int64_t mantSize = 0;
    int64_t decPt = -1;
    for (;; ++mantSize) {
        const char c = p[mantSize];
        if (isDigit(c))
            continue;
        if (c == '.' && decPt < 0) {
            decPt = mantSize;
            continue;
        }
        break;
    }
    const char *pExp = p + mantSize;
    if (decPt < 0)
        decPt = mantSize;
    else
        --mantSize;

    double fraction = 0.0;
    if (mantSize == 0) {
        p = text;
    } else {
        int64_t fracExp;
        if (mantSize > kMaxDigits) {
            fracExp = decPt - kMaxDigits;
            mantSize = kMaxDigits;
        } else {
            fracExp = decPt - mantSize;
        }

        int64_t high = 0;
        int64_t low = 0;
        for (; mantSize > 9; --mantSize) {
            if (*p == '.')
                ++p;
            high = 10 * high + (*p++ - '0');
        }
        for (; mantSize > 0; --mantSize) {
            if (*p == '.')
                ++p;
            low = 10 * low + (*p++ - '0');
        }
        fraction = 1.0e9 * double(high) + double(low);

        p = pExp;
        int64_t exp = 0;
        bool expNegative = false;
        if (*p == 'E' || *p == 'e') {
            ++p;
            if (*p == '-') {
                expNegative = true;
                ++p;
            } else if (*p == '+') {
                ++p;
            }
            // Once the written exponent alone puts the total past the limit,
            // further digits cannot change the result: stop accumulating so a
            // long run of digits cannot overflow.
            const int64_t saturate = kMaxExponent + (fracExp < 0 ? -fracExp : fracExp) + 1;
            for (; isDigit(*p); ++p) {
                if (exp <= saturate)
                    exp = exp * 10 + (*p - '0');
            }
        }
        exp = expNegative ? fracExp - exp : fracExp + exp;

        bool scaleDown = false;
        if (exp < 0) {
            scaleDown = true;
            exp = -exp;
        }
        if (exp > kMaxExponent)
            exp = kMaxExponent;
        double scale = 1.0;
        for (const double *d = kPowersOf10; exp != 0; exp >>= 1, ++d) {
            if (exp & 1)
                scale *= *d;
        }
        fraction = scaleDown ? fraction / scale : fraction * scale;
    }

    if (end)
        *end = p;
    return negative ? -fraction : fraction;
}

namespace {

// muParser with the functions and constants users know from the number fields,
// and with parseDecimalNumber as the only reader of number literals (muParser's
// own stream-based reader is never installed).
class FieldExpressionParser : public mu::ParserBase
{
public:
    FieldExpressionParser()
    {
        AddValIdent(readNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        SetArgSep(',');
    }

protected:
    void InitCharSets() override
    {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        DefineOprtChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*^/?<>=#!$%&|~'_{}");
        DefineInfixOprtChars("/+-*^?<>=#!$%&|~'_");
    }

    void InitFun() override
    {
        DefineFun("abs", static_cast<double (*)(double)>(std::fabs));
        DefineFun("acos", static_cast<double (*)(double)>(std::acos));
        DefineFun("asin", static_cast<double (*)(double)>(std::asin));
        DefineFun("atan", static_cast<double (*)(double)>(std::atan));
        DefineFun("atan2", static_cast<double (*)(double, double)>(std::atan2));
        DefineFun("ceil", static_cast<double (*)(double)>(std::ceil));
        DefineFun("cos", static_cast<double (*)(double)>(std::cos));
        DefineFun("cosh", static_cast<double (*)(double)>(std::cosh));
        DefineFun("exp", static_cast<double (*)(double)>(std::exp));
        DefineFun("fac", factorial);
        DefineFun("floor", static_cast<double (*)(double)>(std::floor));
        DefineFun("ln", static_cast<double (*)(double)>(std::log));
        DefineFun("log", static_cast<double (*)(double)>(std::log10));
        DefineFun("log10", static_cast<double (*)(double)>(std::log10));
        DefineFun("ncr", combinations);
        DefineFun("npr", permutations);
        DefineFun("pow", static_cast<double (*)(double, double)>(std::pow));
        DefineFun("sin", static_cast<double (*)(double)>(std::sin));
        DefineFun("sinh", static_cast<double (*)(double)>(std::sinh));
        DefineFun("sqrt", static_cast<double (*)(double)>(std::sqrt));
        DefineFun("tan", static_cast<double (*)(double)>(std::tan));
        DefineFun("tanh", static_cast<double (*)(double)>(std::tanh));
    }

    void InitConst() override
    {
        DefineConst("pi", 3.14159265358979323846);
        DefineConst("e", 2.71828182845904523536);
    }

    void InitOprt() override
    {
        // Signs bind tighter than "^", so -2^2 is 4 as users of these fields
        // have always seen it.
        DefineInfixOprt("-", negate, mu::prPOW + 1);
        DefineInfixOprt("+", identity, mu::prPOW + 1);
        DefineOprt("%", static_cast<double (*)(double, double)>(std::fmod), mu::prMUL_DIV);
    }

private:
    static int readNumber(const char *expr, int *pos, double *value)
    {
        if (!isDigit(*expr) && *expr != '.')
            return 0;
        const char *end = expr;
        const double v = parseDecimalNumber(expr, &end);
        if (end == expr)
            return 0; // a lone "." is no number; muParser reports the error
        *pos += int(end - expr);
        *value = v;
        return 1;
    }

    static double negate(double v) { return -v; }
    static double identity(double v) { return v; }

    static double factorial(double a)
    {
        if (a < 0.0)
            return std::numeric_limits<double>::quiet_NaN();
        if (a > double(UINT_MAX))
            return std::numeric_limits<double>::infinity();
        const unsigned n = unsigned(a);
        double result = 1.0;
        for (unsigned i = 2; i <= n; ++i) {
            result *= i;
            if (std::isinf(result))
                break;
        }
        return result;
    }

    static double combinations(double n, double r)
    {
        if (n < 0.0 || r < 0.0 || n < r)
            return std::numeric_limits<double>::quiet_NaN();
        if (n > double(UINT_MAX) || r > double(UINT_MAX))
            return std::numeric_limits<double>::infinity();
        const unsigned un = unsigned(n);
        unsigned ur = unsigned(r);
        if (ur > un / 2)
            ur = un - ur;
        double result = 1.0;
        for (unsigned i = 1; i <= ur; ++i) {
            result *= double(un - ur + i) / i;
            if (std::isinf(result))
                break;
        }
        return result;
    }

    static double permutations(double n, double r) { return combinations(n, r) * factorial(r); }
};

} // namespace

bool evaluateExpression(const QByteArray &text, const QList<ExpressionVariable> &variables,
                        double *result)
{
    // muParser would let "m=5" (and "+=" and so on) write through the bound
    // variables; field expressions never assign, so such text does not compile.
    if (text.contains('='))
        return false;
    try {
        FieldExpressionParser parser;
        for (const ExpressionVariable &v : variables)
            parser.DefineVar(v.name, v.value);
        parser.SetExpr(text.toStdString());
        const double value = parser.Eval();
        if (result)
            *result = value;
        return true;
    } catch (const mu::ParserError &) {
        return false;
    }
}
