#pragma once

// The arithmetic a user may type into a number field in place of a plain
// number, and the locale-free decimal reader beneath it.

#include <QByteArray>
#include <QList>

// Reads one decimal number from a NUL-terminated text, always with "." as the
// decimal point whatever the locale. Never fails: without a number it gives 0
// and reports the start of the text as the end.
double parseDecimalNumber(const char *text, const char **end = nullptr);

struct ExpressionVariable
{
    const char *name;
    double *value; // read when the expression is evaluated
};

// Compiles an arithmetic expression typed into a number field (Latin-1), with
// the given variables bound, and evaluates it once. False when the text does
// not compile. Every number literal is read by parseDecimalNumber; "," only
// ever separates arguments.
bool evaluateExpression(const QByteArray &text, const QList<ExpressionVariable> &variables,
                        double *result);
