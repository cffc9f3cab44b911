// The project thumbnail is the job preview of the drawing's top-level shapes.
#include "job/preview/previewservices.h"

#include "job/preview/jobpreviewimage.h"
#include "model/document/projectdocument.h"

namespace {

QImage renderThumbnail(const QList<Shape *> &shapes, int width, int height)
{
    JobPreviewImage preview;
    preview.setSize(width, height);
    preview.setShapes(shapes);
    preview.render(true, true);
    return preview.image;
}

} // namespace

void installPreviewServices()
{
    ProjectDocument::thumbnailRenderer = &renderThumbnail;
}
