#pragma once

// Copy Along Path: copies of one shape at even steps along a path, by count
// or by spacing, turning with the path or keeping their orientation, growing
// or shrinking towards a scale, with variable-text numbering. The copies are
// real shapes of the open document while the dialog is open, rebuilt on
// every change; accepting takes them out again for the caller's one undo
// step, and whatever is left goes with the dialog.

#include "app/core/matrix2.h"
#include "app/core/point2.h"

#include <QDialog>
#include <QList>

class PathShape;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QShowEvent;
class QSpinBox;
class Shape;

class CopyAlongPathDialog : public QDialog
{
    Q_OBJECT
public:
    // Spacing mode makes no more copies (the source included) than the count box allows.
    static constexpr int kMaxCopies = 2000;

    explicit CopyAlongPathDialog(QWidget *parent);
    ~CopyAlongPathDialog() override;

    // Finds where the source sits on the path's outline; once, before exec.
    void setShapes(Shape *source, Shape *path);
    void updatePreview();
    void clearPreview();

    Shape *source() const { return m_source; }
    Shape *path() const { return m_pathShape; }
    PathShape *followedPath() const { return m_path; }

    QRadioButton *rbCopies = nullptr;
    QSpinBox *sbCopies = nullptr;
    QRadioButton *rbSpacing = nullptr;
    QDoubleSpinBox *sbSpacing = nullptr;
    QLabel *lblDimension = nullptr;
    QCheckBox *cbRotateCopies = nullptr;
    QCheckBox *cbScaleCopies = nullptr;
    QDoubleSpinBox *sbScale = nullptr;
    QCheckBox *cbIncVariableText = nullptr;
    QCheckBox *cbSelectResults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // In path order; the dialog's until the caller takes them (and empties
    // the list).
    QList<Shape *> copies;
    bool selectResults = false;
    int startSegment = 0;
    float startParameter = 0.0f;
    float startPartialLength = 0.0f;
    // Along an open path from its start to the source's nearest point.
    float startOffset = 0.0f;

public slots:
    void on_CopyAlongPathDialog_accepted();
    void on_rbCopies_clicked();
    void on_rbSpacing_clicked();
    void on_sbCopies_valueChanged(int value);
    void on_sbSpacing_valueChanged(double value);
    void on_cbRotateCopies_stateChanged(int state);
    void on_cbScaleCopies_stateChanged(int state);
    void on_sbScale_valueChanged(double value);
    void on_cbIncVariableText_clicked();
    void on_cbSelectResults_stateChanged(int state);

    // Refuses more shapes than a design holds; makes the copies a stand-in
    // previewed, or says there is not enough memory for them.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Where one copy goes: turned and scaled about the pivot, then moved.
    struct CopyStep
    {
        int k = 0; // copy number, for the variable-text count
        Point2 pivot;
        bool turns = false;
        float turn = 0.0f;
        bool scales = false;
        float scale = 1.0f;
        Point2 delta;
        // m turned and scaled, before the move.
        Matrix2 turned(Matrix2 m) const;
    };
    QList<CopyStep> planCopies();
    void makeCopies(const QList<CopyStep> &steps);
    void showStandIn(const QList<CopyStep> &steps);
    qint64 shapesPerCopy() const;
    void updateEnabledStates();
    bool pathClosed() const;

    Shape *m_source = nullptr;    // not owned
    Shape *m_pathShape = nullptr; // not owned: the shape the user picked
    PathShape *m_path = nullptr;  // its outline, or the reversed copy below
    bool m_ownsPath = false;
    bool m_closed = false;
    // The copies' boxes, in the document in place of a preview too large
    // to make; owned.
    PathShape *m_standIn = nullptr;
    // Shapes the copies of the last preview hold (boxes or not).
    qint64 m_total = 0;
};
