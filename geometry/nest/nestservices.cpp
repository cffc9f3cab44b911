// The installed translator and main-window services of the nest command.

#include "geometry/nest/nestservices.h"

namespace {

NestTranslator &translatorSlot()
{
    // Built on first use, so installing works even during static initialisation. Until a
    // translator is installed its functions are empty, and callers test each one before calling
    // it.
    static NestTranslator t;
    return t;
}

NestWindowHooks &windowSlot()
{
    static NestWindowHooks h;
    return h;
}

} // namespace

void setNestTranslator(NestTranslator translator)
{
    translatorSlot() = std::move(translator);
}

const NestTranslator &nestTranslator()
{
    return translatorSlot();
}

void setNestWindowHooks(NestWindowHooks hooks)
{
    windowSlot() = std::move(hooks);
}

const NestWindowHooks &nestWindowHooks()
{
    return windowSlot();
}
