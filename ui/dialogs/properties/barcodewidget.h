#pragma once

// Stand-in for the barcode properties dialog until the object property
// dialogs land: it loads a barcode, edits its content (applied to the shape
// at once, so the canvas shows it), puts the shape back to the loaded values
// when it closes and, when accepted, keeps its settings as the last used
// ones. The full dialog adds the symbology, option, variable-text and
// payload controls.

#include "model/shapes/barcodeshape.h"

#include <QByteArray>
#include <QDialog>

class QLineEdit;

class BarCodeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit BarCodeWidget(QWidget *parent = nullptr);

    // Takes the shape's content, variable-text mode, offset and settings as
    // both the loaded and the current values.
    void loadShape(BarCodeShape *shape);
    // Restores the shape to the loaded values; an accepted result stores the
    // current values in the preferences' "LastBarCode_" keys.
    void done(int result) override;
    bool isModified() const;

    BarCodeShape *shape() const { return m_shape; }

    // The current values, read by the caller after the dialog closed.
    QByteArray content;
    int variableMode = 0;
    int variableOffset = 0;
    BarCodeSettings settings;

    QLineEdit *teLine = nullptr;

private:
    void contentEdited(const QString &text);

    BarCodeShape *m_shape = nullptr; // not owned
    QByteArray m_loadedContent;
    int m_loadedVariableMode = 0;
    int m_loadedVariableOffset = 0;
    BarCodeSettings m_loadedSettings;
    bool m_loading = false;
};
