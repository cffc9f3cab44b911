#pragma once

// Least form of the Copy Along Path dialog (owner: the helper dialogs of
// the image and art subsystem), made and run through the dialog factory. It
// holds the results its caller reads after acceptance; the real dialog
// replaces it under the same name.

#include "ui/dialogs/dialogfactory.h"

#include <QList>
#include <QString>

class QCheckBox;
class Shape;

// Copies of a source shape laid along a path.
class CopyAlongPathDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit CopyAlongPathDialog(QWidget *parent);
    // Frees the copies nobody took.
    ~CopyAlongPathDialog() override;

    void setShapes(Shape *source, Shape *path);
    Shape *source() const { return m_source; }
    Shape *path() const { return m_path; }

    // Owned by the dialog until the caller takes them (clears the list).
    QList<Shape *> copies;
    QCheckBox *cbSelectResults = nullptr;

private:
    Shape *m_source = nullptr; // not owned
    Shape *m_path = nullptr;   // not owned
};
