#pragma once

// Least forms of the grid-array and circular-array dialogs, made through the
// dialog factory: the state, accessors and preview operations the main
// window's closing work reads. The array dialogs' own work replaces both,
// under the same names, with their controls; until then a preview is laid
// out through preview() alone.

#include "model/shapes/gridarraysettings.h"
#include "ui/dialogs/dialogfactory.h"

#include <QList>

class ArrayShape;
class Shape;

// A grid of copies of the selection: a virtual (live) array, or plain
// copies placed in the document. In edit mode it edits the given virtual
// array, whose settings it keeps as they were when editing began.
class GridArrayDialog : public LeastDialog
{
    Q_OBJECT
public:
    enum Mode { Create = 0, Edit = 1 };
    // The original selection is the program's selection now.
    GridArrayDialog(QWidget *parent, int mode, ArrayShape *array);
    // The preview still held goes with the dialog.
    ~GridArrayDialog() override;

    bool editing() const { return m_editing; }
    bool virtualMode() const { return m_virtual; }
    void setVirtualMode(bool on) { m_virtual = on; }
    ArrayShape *editedArray() const { return m_edited; }
    // The virtual array shown in virtual mode; when editing, the edited
    // array itself.
    ArrayShape *previewArray() const { return m_preview; }
    const GridArraySettings &savedSettings() const { return m_saved; }
    // The settings the dialog shows: the preview array's, else its own.
    const GridArraySettings &currentSettings() const;
    // The plain copies placed in the document as the live preview.
    QList<Shape *> &copies() { return m_copies; }
    const QList<Shape *> &originalSelection() const { return m_originalSelection; }

    // Lays out cols x rows: in virtual mode on the preview array (made over
    // the original selection and put into the document when creating), in
    // plain mode as copies in the document.
    void preview(int cols, int rows);
    // Lets go of the preview array, taking it out of the document (its
    // sources released) when asked; the caller has it then.
    void forgetPreview(bool removeFromDocument);
    // Takes the preview array out of the document and deletes it; an edited
    // array is never the dialog's to delete.
    void removeAndDeletePreview();
    // Virtual: the generated copies go; plain: the copies leave the
    // document and are deleted.
    void clearPreview();

private:
    void removeCopies();

    bool m_editing = false;
    bool m_virtual = true;
    ArrayShape *m_edited = nullptr;  // not owned
    ArrayShape *m_preview = nullptr; // owned while creating and in the document
    GridArraySettings m_saved;
    GridArraySettings m_settings;
    QList<Shape *> m_copies; // in the document while listed
    QList<Shape *> m_originalSelection;
};

// Copies of the selection around a centre. Its result copies are in the
// document as the preview; a cancel takes them out again.
class RadialArrayDialog : public LeastDialog
{
    Q_OBJECT
public:
    // The original selection is the program's selection now.
    explicit RadialArrayDialog(QWidget *parent = nullptr);
    ~RadialArrayDialog() override;

    QList<Shape *> &results() { return m_results; }
    const QList<Shape *> &originalSelection() const { return m_originalSelection; }
    // Places count copies of the selection (its centre shape left out) as
    // the preview; the least form leaves them where the originals are.
    void preview(int count);
    void done(int result) override;

private:
    void removeResults();

    QList<Shape *> m_results; // in the document while listed
    QList<Shape *> m_originalSelection;
};
