#pragma once

// Copy Along Path: copies of one shape at even steps along a path, by count
// or by spacing, turning with the path or keeping their orientation, growing
// or shrinking towards a scale, with variable-text numbering. The copies are
// real shapes of the open document while the dialog is open, rebuilt on
// every change; accepting takes them out again for the caller's one undo
// step, and whatever is left goes with the dialog.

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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateEnabledStates();
    bool pathClosed() const;

    Shape *m_source = nullptr;    // not owned
    Shape *m_pathShape = nullptr; // not owned: the shape the user picked
    PathShape *m_path = nullptr;  // its outline, or the reversed copy below
    bool m_ownsPath = false;
    bool m_closed = false;
};
