// The id-to-class table of the canvas tools.

#include "ui/tools/toolfactory.h"

#include "ui/tools/baretools.h"
#include "ui/tools/selectiontool.h"

namespace {

struct ToolRow
{
    int id;
    UITool *(*make)(EditWindow *canvas);
};

template <class T>
UITool *make(EditWindow *canvas)
{
    return new T(canvas);
}

constexpr ToolRow kTools[] = {
    {ToolSelection, make<SelectionTool>},
    {ToolViewDrag, make<ViewDragTool>},
    {ToolPathTree, make<PathTreeTool>},
};

} // namespace

UITool *createTool(int id, EditWindow *canvas)
{
    for (const ToolRow &row : kTools) {
        if (row.id == id)
            return row.make(canvas);
    }
    return nullptr;
}
