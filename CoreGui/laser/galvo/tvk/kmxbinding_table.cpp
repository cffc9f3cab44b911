// The bound names, spelled once by the binding's own list.

#include "CoreGui/laser/galvo/tvk/kmxbinding.h"

#define KMX_NAME(result, name, args) #name,
const char *const KmxBinding::names[] = {KMX_BINDING(KMX_NAME)};
#undef KMX_NAME

// The size is known only once the definition above has completed the array type, so this line must
// stay below it.
const int KmxBinding::count = int(sizeof(KmxBinding::names) / sizeof(KmxBinding::names[0]));

const char *KmxBinding::firstMissingUsed() const
{
// The argument serves twice, as the member tested and, stringised, as the text returned. The
// return leaves firstMissingUsed itself, so with several names missing only the first in KMX_USED
// order is reported.
#define KMX_CHECK(name)                                                                                                \
    if (!name)                                                                                                         \
        return #name;
    KMX_USED(KMX_CHECK)
#undef KMX_CHECK
    return nullptr;
}
