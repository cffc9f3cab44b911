#include "model/undoreplacebitmap.h"

#include "app/laserevent.h"
#include "model/bitmapshape.h"

UndoReplaceBitmap::UndoReplaceBitmap(BitmapShape *shape, const QImage &image, const QString &path,
                                     const QString &name, bool fit, bool applyScale)
    : m_shape(shape), m_newImage(image), m_newPath(path), m_name(name), m_fit(fit),
      m_applyScale(applyScale)
{
    m_oldPath = shape->sourceFile;
    m_oldImage = shape->sourceImage ? *shape->sourceImage : shape->finalImage;
    m_oldScale = Point2(shape->transform.a, shape->transform.d);
    redo();
}

void UndoReplaceBitmap::redo()
{
    m_shape->replaceImage(m_newImage, m_oldScale, m_fit, true, m_applyScale, false);
    m_shape->sourceFile = m_newPath;
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesAddedOrRemoved);
}

void UndoReplaceBitmap::undo()
{
    // The kept picture is already normalised and mirrored.
    m_shape->replaceImage(m_oldImage, m_oldScale, false, false, m_applyScale, true);
    m_shape->sourceFile = m_oldPath;
    LaserEvent::send(ShapesTransformed);
    LaserEvent::send(ShapesAddedOrRemoved);
}
