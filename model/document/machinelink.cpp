// The provider behind activeMachineLink(), installed by the protocol layer.
#include "model/document/machinelink.h"

namespace {
MachineLinkProvider g_provider = nullptr;
}

MachineLink::~MachineLink() = default;

MachineLink *activeMachineLink()
{
    return g_provider ? g_provider() : nullptr;
}

void setMachineLinkProvider(MachineLinkProvider provider)
{
    g_provider = provider;
}
