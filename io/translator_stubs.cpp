// Names and factories of the placeholder translators, one macro line each.

#include "io/translator_stubs.h"

// Out of line on purpose: a real translator defining the same class fails
// loudly at link time instead of silently sharing a name.
#define VT_TRANSLATOR_PLACEHOLDER_IMPL(Class, Name)                      \
    QString Class::name() const { return QStringLiteral(Name); }         \
    Translator *Class::create() { return new Class; }

VT_TRANSLATOR_PLACEHOLDER_IMPL(AITranslator, "Illustrator")
VT_TRANSLATOR_PLACEHOLDER_IMPL(GCodeTranslator, "GCode File")
VT_TRANSLATOR_PLACEHOLDER_IMPL(HPGLTranslator, "HPGL")
VT_TRANSLATOR_PLACEHOLDER_IMPL(RDTranslator, "Ruida UFile")
VT_TRANSLATOR_PLACEHOLDER_IMPL(SCProTranslator, "SignCut Pro")
