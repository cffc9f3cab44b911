// The provider behind currentShapeHost(), installed by the document layer.
#include "model/shapes/shapehost.h"

namespace {
ShapeHostProvider g_provider = nullptr;
}

ShapeHost::~ShapeHost() = default;

ShapeHost *currentShapeHost()
{
    return g_provider ? g_provider() : nullptr;
}

void setShapeHostProvider(ShapeHostProvider provider)
{
    g_provider = provider;
}
