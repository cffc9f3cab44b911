// The one installed builder of the support data report.

#include "ui/help/supportdataprovider.h"

namespace {

SupportDataProvider &provider()
{
    static SupportDataProvider p;
    return p;
}

} // namespace

void setSupportDataProvider(SupportDataProvider p)
{
    provider() = std::move(p);
}

QString currentSupportData()
{
    return provider() ? provider()() : QString();
}
