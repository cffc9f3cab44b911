#pragma once

// The Offset Shapes dialog: distance, direction, corner style and options,
// with the selection's offset shown live in the document. It commits
// nothing; on OK the command offsets from the settings it stored.

#include <QDialog>

#include <memory>

class ProjectDocument;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QNumEntry;
class QRadioButton;
class Shape;
class ShapeOffsetter;

class OffsetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OffsetDialog(QWidget *parent = nullptr);
    ~OffsetDialog() override;

    // Takes the preview shapes out of the document and deletes them.
    void removePreview();
    // Removes the preview, then stores the controls in the "Offset…"
    // preferences (the distance in millimetres).
    void saveSettings();

    QLabel *label = nullptr;
    QNumEntry *sbDistance = nullptr;
    QGroupBox *gbDirection = nullptr;
    QRadioButton *rbOutward = nullptr;
    QRadioButton *rbInward = nullptr;
    QRadioButton *rbBoth = nullptr;
    QGroupBox *gb_Corners = nullptr;
    QRadioButton *rbRoundCorner = nullptr;
    QRadioButton *rbSquareCorner = nullptr;
    QRadioButton *rbMiteredCorner = nullptr;
    QGroupBox *groupBox = nullptr;
    QCheckBox *cbOuterOnly = nullptr;
    QCheckBox *cbSelectResult = nullptr;
    QCheckBox *cbDeleteOriginal = nullptr;
    QCheckBox *cbOptimize = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    std::unique_ptr<ShapeOffsetter> offsetter;
    // Owned while they sit in the document; null when absent.
    Shape *firstPreview = nullptr;
    Shape *secondPreview = nullptr;
    bool both = false;
    bool updating = false;
    bool busy = false;
    int previewCount = 0;

public slots:
    void Preview();
    void on_sbDistance_textChanged(const QString &text);
    void on_sbDistance_editingFinished();
    void on_rbOutward_clicked();
    void on_rbInward_clicked();
    void on_rbBoth_clicked();
    void on_rbRoundCorner_clicked();
    void on_rbSquareCorner_clicked();
    void on_rbMiteredCorner_clicked();
    void on_cbOuterOnly_clicked();

private:
    void buildForm();
    bool inchMode() const;
    void addPreview(Shape *shape);
    void dropPreview(Shape *&shape);

    // The document the previews went into, and its modified flag before
    // the first one: previews are no change of the design.
    ProjectDocument *m_document = nullptr;
    bool m_modifiedAtOpen = false;
};
