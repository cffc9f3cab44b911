// Node-edit support: vertex insertion and the searches for part breaks and
// open ends.
#include "model/shapes/pathshape.h"

// Inserts vertices while keeping primitives tied to the vertices they had, and searches the
// primitive list for breaks and free ends. Connections are judged by vertex index, not position,
// so coincident vertices with different indices count as a gap.
void PathShape::insertVertex(const Vert &v, int index)
{
    index = std::clamp(index, 0, int(verts.size()));
    verts.insert(index, v);
    // Inserting at 2 turns 1→2 into 1→3.
    for (Prim &p : prims) {
        if (p.start >= index)
            ++p.start;
        if (p.end >= index)
            ++p.end;
    }
}

// The check wraps around: for 0→1, 1→2 it gives first = 0 and previous = 1. Without a break, as in
// an empty or closed path, the outputs stay unset.
bool PathShape::findPartBreak(int &first, int &previous) const
{
    const int n = int(prims.size());
    for (int i = 0; i < n; ++i) {
        const int prev = i == 0 ? n - 1 : i - 1;
        if (prims.at(i).start != prims.at(prev).end) {
            first = i;
            previous = prev;
            return true;
        }
    }
    return false;
}

bool PathShape::findOpenEnd(int vertex, int &prim) const
{
    prim = -1;
    const int n = int(prims.size());
    if (n == 0)
        return false; // no primitive to hand back
    // A lone primitive is returned whatever vertex was asked for.
    if (n == 1) {
        prim = 0;
        return true;
    }

    bool onePart = true;
    for (int i = 1; i < n && onePart; ++i)
        onePart = prims.at(i).start == prims.at(i - 1).end;

    if (onePart) {
        const int32_t s = prims.at(0).start;
        if (prims.at(n - 1).end == s)
            return false; // closed
        if (vertex == prims.at(n - 1).end) {
            prim = n - 1;
            return true;
        }
        if (vertex == s) {
            prim = 0;
            return true;
        }
        return false;
    }

    // Several parts: the ends of the open parts count, each with the
    // primitive that touches it.
    int partFirst = 0;
    // Running to n lets the last part be checked too. With 0→1, 1→2, 5→6, vertex 2 gives primitive
    // 1, while vertex 1 is inside a part and gives false.
    for (int i = 1; i <= n; ++i) {
        if (i < n && prims.at(i).start == prims.at(i - 1).end)
            continue;
        const int partLast = i - 1;
        if (prims.at(partLast).end != prims.at(partFirst).start) {
            if (vertex == prims.at(partFirst).start) {
                prim = partFirst;
                return true;
            }
            if (vertex == prims.at(partLast).end) {
                prim = partLast;
                return true;
            }
        }
        partFirst = i;
    }
    return false;
}
