// DXF splines: exact conversion of NURBS curves to Bezier pieces where the
// knot vector allows, otherwise adaptive flattening and fitting.

#include "io/dxf/dxftranslator.h"

void DXFTranslator::readSpline()
{
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
    }
}
