// Names and factories of the placeholder translators, one macro line each.

#include "io/translator_stubs.h"

// Out of line on purpose: a real translator defining the same class fails
// loudly at link time instead of silently sharing a name.
#define VT_TRANSLATOR_PLACEHOLDER_IMPL(Class, Name)                      \
    QString Class::name() const { return QStringLiteral(Name); }         \
    Translator *Class::create() { return new Class; }

VT_TRANSLATOR_PLACEHOLDER_IMPL(AITranslator, "Illustrator")
