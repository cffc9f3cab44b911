// Dragging nodes of one imported path of 100 000 vertices with 1 and with
// 1 000 nodes selected: the time per pointer move through the node tool's
// refresh (undo of the last step, the drag of every selected item, the new
// vertex edit) against building and undoing one vertex edit of the same
// nodes alone.

#include "bench/support/bedscene.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "model/undo/undopathedit.h"
#include "ui/tools/node/nodeedittool.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kVertices = 100000;

// One zig-zag polyline over the bed, selected, on a canvas fitted to it.
struct Scene : BedScene
{
    Scene()
    {
        path = new PathShape;
        QList<Vert> verts;
        QList<Prim> prims;
        verts.reserve(kVertices);
        prims.reserve(kVertices - 1);
        for (int i = 0; i < kVertices; ++i) {
            const float x = 10.0f + 380.0f * float(i) / float(kVertices);
            verts.append(Vert(x, 150.0f + 100.0f * std::sin(float(i) * 0.37f)));
            if (i > 0)
                prims.append(Prim(Prim::Line, i - 1, i));
        }
        path->verts = VertList(verts);
        path->prims = PrimList(prims);
        path->layer = &layer;
        path->invalidate();
        document.addShape(path, false);
        selection.setShapes({path});
        fitCanvas();
    }

    // Every 100th vertex from the start, count of them.
    QList<NodeRef> nodes(int count) const
    {
        QList<NodeRef> out;
        for (int i = 0; i < count; ++i) {
            NodeRef n;
            n.vertex = i * (kVertices / 1000);
            n.shape = path;
            n.copyFrom(path->verts[n.vertex]);
            out.append(n);
        }
        return out;
    }

    PathShape *path = nullptr;
};

void BM_NodeDragRefresh(benchmark::State &state)
{
    Scene scene;
    {
        NodeEditTool tool(&scene.canvas);
        tool.nodeSelection = scene.nodes(int(state.range(0)));
        tool.anchor = scene.path->vertexPoint(tool.nodeSelection.last().vertex);
        tool.dragState = NodeDragMovingNodes;
        tool.buttonDown = true;
        tool.dragStarted = true;
        int step = 0;
        for (auto _ : state) {
            tool.current = tool.anchor + Point2(float(step % 7), float(step % 5));
            tool.refresh();
            ++step;
        }
        tool.buttonDown = false; // the destructor takes the last step back
    }
}
BENCHMARK(BM_NodeDragRefresh)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The baseline: one vertex edit of the same nodes, built (performed) and
// taken back.
void BM_NodeEditVertsAlone(benchmark::State &state)
{
    Scene scene;
    QList<VertEdit> edits;
    for (const NodeRef &n : scene.nodes(int(state.range(0)))) {
        Vert v = scene.path->verts[n.vertex];
        v.x += 3.0f;
        v.y += 2.0f;
        edits.append(VertEdit{v, n.vertex, scene.path});
    }
    for (auto _ : state) {
        auto *command = new UndoEditVerts(edits);
        command->undo();
        delete command;
    }
}
BENCHMARK(BM_NodeEditVertsAlone)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
