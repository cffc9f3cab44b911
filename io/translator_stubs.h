#pragma once

// Placeholder translator classes: each keeps its name and factory so the
// format registry is complete, and reads and writes nothing (base answers)
// until its real reader or writer replaces it here.

#include "io/translator.h"

#define VT_TRANSLATOR_PLACEHOLDER(Class)            \
    class Class : public Translator                 \
    {                                               \
    public:                                         \
        QString name() const override;              \
        static Translator *create();                \
    };

VT_TRANSLATOR_PLACEHOLDER(AITranslator)

#undef VT_TRANSLATOR_PLACEHOLDER
