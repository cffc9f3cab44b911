#pragma once

// Least form of the circular-array dialog, made through the dialog factory:
// the state, accessors and preview operation the main window's closing work
// reads. The circular array's own work replaces it, under the same name,
// with its controls; until then a preview is laid out through preview()
// alone.

#include "ui/dialogs/dialogfactory.h"

#include <QList>

class Shape;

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
