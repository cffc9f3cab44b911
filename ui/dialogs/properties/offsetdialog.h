#pragma once

// The Offset Shapes dialog: distance, direction, corner style and options,
// with the selection's offset shown live in the document. It commits
// nothing; on OK the command offsets from the settings it stored, with the
// finished preview when it was made from them.
//
// The preview is computed off the window's thread, from copies of the
// selection, once typing pauses; a newer value replaces a computation still
// running, and past a second a progress row with Cancel shows.

#include "ui/commands/offset.h"

#include <QDialog>

#include <memory>
#include <vector>

class AppPrefs;
class BackgroundPreview;
class ProjectDocument;
class QTimer;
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
    // The finished preview, when it was made from these preferences: its
    // shapes (none when nothing remained, arcs fitted when the preferences
    // ask) pass to the caller, and true. False: the caller offsets itself.
    bool takeResults(const AppPrefs &prefs, QList<Shape *> &results);

    // The preview shapes standing in the document, handed to the caller,
    // who records them; the dialog then holds no shape.
    QList<Shape *> takeStanding();

    // The choice the controls show now.
    OffsetChoice currentChoice() const;
    // A preview is still to come: typing not yet paused, or computing.
    bool previewPending() const;
    // Preview computations begun.
    int computations() const;

    // Typing that pauses this long computes the preview.
    static constexpr int kTypingPauseMs = 400;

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
    // A pending preview is computed first; OK waits for it, with its row.
    void accept() override;
    // An end other than OK takes the preview out of the design and frees it
    // at once, and no preview comes after.
    void done(int result) override;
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
    // The copies the computations read, made once from the selection.
    void copyInputs();
    struct Finished;
    void showFinished(std::shared_ptr<Finished> finished);
    void setWaiting(bool waiting);

    // The document the previews went into, and its modified flag before
    // the first one: previews are no change of the design.
    ProjectDocument *m_document = nullptr;
    bool m_modifiedAtOpen = false;

    BackgroundPreview *m_work = nullptr;
    QTimer *m_typing = nullptr;
    // World copies of the selection, shared with the computations.
    std::shared_ptr<const std::vector<std::unique_ptr<Shape>>> m_inputs;
    // The preview shown (or finished): its choice and its shapes, owned.
    std::shared_ptr<Finished> m_shown;
    // The settings of the computation asked for last.
    OffsetChoice m_requested;
    bool m_waitingForOk = false;
    bool m_closed = false;
};
