// The pen table's construction.

#include "param/penarray.h"

PenArray::PenArray(int32_t count)
{
    if (count <= 0)
        return;
    resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        (*this)[static_cast<size_t>(i)].penId = i;
}
