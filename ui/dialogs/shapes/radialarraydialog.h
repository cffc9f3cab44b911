#pragma once

// The non-modal "Circular Array" dialog: copies of the selection round a
// centre, over an angle range. While it is open the copies stand in the
// document as the preview; on OK the main window takes them over (and
// empties results) before the dialog is destroyed, on Cancel they go.

#include "model/document/radialarraysettings.h"

#include <QDialog>
#include <QList>

class PathShape;
class ProjectDocument;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGridLayout;
class QShowEvent;
class QSpinBox;
class Shape;

class RadialArrayDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RadialArrayDialog(QWidget *parent = nullptr);
    // Takes the preview copies still held out of the document.
    ~RadialArrayDialog() override;

    // The copies in the document; the taker clears the list.
    QList<Shape *> &results() { return params.results; }
    // The shapes copied, the last one the centre when so chosen.
    const QList<Shape *> &sources() const { return params.shapes; }

    void loadFromSelection();
    void clearPreview();
    void updatePreview();
    // What stands in the document for the preview (the copies, or the
    // boxes standing in for them), handed to the caller, who records it;
    // the dialog then holds no shape at all.
    QList<Shape *> takeStanding();
    // Forgets every shape it holds, the copies and the sources.
    void letGoOfShapes();

    RadialArraySettings params;
    bool updating = false;

    // The form.
    QGridLayout *gridLayout = nullptr;
    QDoubleSpinBox *sbStart = nullptr;
    QDoubleSpinBox *sbEnd = nullptr;
    QDoubleSpinBox *sbStep = nullptr;
    QSpinBox *sbCopies = nullptr;
    QDoubleSpinBox *sbCenterX = nullptr;
    QDoubleSpinBox *sbCenterY = nullptr;
    QCheckBox *cbUseLastSelected = nullptr;
    QCheckBox *cbRotateObjects = nullptr;
    QCheckBox *cbIncVariableText = nullptr;
    QSpinBox *sbIncrementBy = nullptr;
    QCheckBox *cbSelectResults = nullptr;
    QCheckBox *cbGroupResults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_sbStart_valueChanged(double value);
    void on_sbEnd_valueChanged(double value);
    void on_sbStep_valueChanged(double value);
    void on_sbCopies_valueChanged(int value);
    void on_sbCenterX_valueChanged(double value);
    void on_sbCenterY_valueChanged(double value);
    void on_cbUseLastSelected_clicked(bool checked);
    void on_cbRotateObjects_clicked(bool checked);
    void on_cbIncVariableText_stateChanged(int state);
    void on_sbIncrementBy_valueChanged(int value);
    void on_buttonBox_rejected();

private:
    void buildForm();
    void stepFromEnd();
    void endFromStep();

    ProjectDocument *m_document = nullptr; // the one the preview goes into
    // The boxes drawn in place of a preview of too many copies; owned while
    // it stands in the document.
    PathShape *m_standIn = nullptr;
};
