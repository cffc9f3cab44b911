// The id-to-class table of the canvas tools.

#include "ui/tools/toolfactory.h"

#include "ui/tools/baretools.h"
#include "ui/tools/draw/barcodetool.h"
#include "ui/tools/draw/basicshapetool.h"
#include "ui/tools/draw/linetool.h"
#include "ui/tools/draw/texttool.h"
#include "ui/tools/measure/measuretool.h"
#include "ui/tools/measure/positionlasertool.h"
#include "ui/tools/node/nodeedittool.h"
#include "ui/tools/node/nodehighlighttool.h"
#include "ui/tools/outline/addtabstool.h"
#include "ui/tools/outline/fillettool.h"
#include "ui/tools/outline/scissortool.h"
#include "ui/tools/paths/slotresizertool.h"
#include "ui/tools/paths/startpointstool.h"
#include "ui/tools/shapemaker/shapemakertool.h"
#include "ui/tools/transform/controlgridtool.h"
#include "ui/tools/transform/twopointrotatetool.h"
#include "ui/tools/selectiontool.h"

namespace {

// Turns a tool id into a newly created tool. createTool scans kTools for the id and calls the
// function stored in that row, which is an instantiation of one of the two templates below. The
// table is constant and nothing is remembered between calls.
struct ToolRow
{
    int id;
    UITool *(*make)(EditWindow *canvas);
};

// Each instantiation is a plain function of the type a row stores. T has to derive from UITool and
// be constructible from the canvas alone, or its row does not compile.
template <class T>
UITool *make(EditWindow *canvas)
{
    return new T(canvas);
}

// A plain function pointer cannot carry a side count, so it is a template argument: makePolygon<6>
// passes 6 to the same PolygonTool class that the other counts use.
template <int Sides>
UITool *makePolygon(EditWindow *canvas)
{
    return new PolygonTool(canvas, Sides);
}

constexpr ToolRow kTools[] = {
    {ToolSelection, make<SelectionTool>},
    {ToolLine, make<LineTool>},
    {ToolRect, make<RectTool>},
    {ToolEllipse, make<EllipseTool>},
    {ToolTriangle, makePolygon<3>},
    {ToolPentagon, makePolygon<5>},
    {ToolHexagon, makePolygon<6>},
    {ToolOctagon, makePolygon<8>},
    {ToolStar, make<StarTool>},
    {ToolDualStar, make<DualStarTool>},
    {ToolText, make<TextTool>},
    {ToolPositionLaser, make<PositionLaserTool>},
    {ToolFillet, make<FilletTool>},
    {ToolBarCode, make<BarCodeTool>},
    {ToolStartPoints, make<StartPointsTool>},
    {ToolTwoPointRotate, make<TwoPointRotateTool>},
    {ToolWarp, make<WarpTool>},
    {ToolDeform, make<DeformTool>},
    {ToolShapeMaker, make<ShapeMakerTool>},
    {ToolScissor, make<ScissorTool>},
    {ToolAddTabs, make<AddTabsTool>},
    {ToolMeasure, make<MeasureTool>},
    {ToolSlotResizer, make<SlotResizerTool>},
    {ToolViewDrag, make<ViewDragTool>},
    {ToolNodeEdit, make<NodeEditTool>},
    {ToolNodeHighlight, make<NodeHighlightTool>},
    {ToolPathTree, make<PathTreeTool>},
};

} // namespace

// Every call makes a separate object and keeps no pointer to it, so its lifetime is up to the
// caller. An id without a row gives nullptr, which callers have to expect.
UITool *createTool(int id, EditWindow *canvas)
{
    for (const ToolRow &row : kTools) {
        // The first match wins, so a second row with the same id would never be reached; otherwise
        // row order has no effect.
        if (row.id == id)
            return row.make(canvas);
    }
    return nullptr;
}
