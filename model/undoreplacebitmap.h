#pragma once

#include "app/point2.h"
#include "model/undomanager.h"

#include <QImage>
#include <QString>

class BitmapShape;

// Replaces an image shape's picture and file; performs the change when made.
// The shape stays owned by its document.
class UndoReplaceBitmap : public UndoNode
{
public:
    UndoReplaceBitmap(BitmapShape *shape, const QImage &image, const QString &path,
                      const QString &name, bool fit, bool applyScale);

    QString name() const override { return m_name; }
    void undo() override;
    void redo() override;

private:
    BitmapShape *m_shape;
    QImage m_newImage;
    QString m_newPath;
    QImage m_oldImage;
    QString m_oldPath;
    Point2 m_oldScale;
    QString m_name;
    bool m_fit;
    bool m_applyScale;
};
