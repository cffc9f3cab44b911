// The table itself; built on first use.

#include "app/core/onlineaddresses.h"

OnlineAddresses &onlineAddresses()
{
    static OnlineAddresses table;
    return table;
}
