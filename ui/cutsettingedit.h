#pragma once

// Stand-in for the layer settings editor, laser and galvo, until the cut
// settings editor lands; a double-click on a layer row opens it.

#include "model/layers/cutsetting.h"

#include <QDialog>
#include <QList>

#include <functional>

class Protocol;
class QListWidget;

// Lists the layers with their swatches and hands back unchanged copies. Set
// up, run with exec(), then read accepted and editedLayers; the caller
// deletes it.
class CutSettingEdit : public QDialog
{
    Q_OBJECT
public:
    explicit CutSettingEdit(QWidget *parent = nullptr);
    ~CutSettingEdit() override;

    // Copies of the layers (one per layer, same order) become the editing
    // result; start is the layer shown first.
    void setup(const QList<CutSetting *> &layers, int start, Protocol *protocol);
    int exec() override;
    virtual bool isGalvoEditor() const { return false; }

    bool accepted = false;
    QList<CutSetting> editedLayers;
    int startIndex = 0;
    Protocol *protocol = nullptr;

    // Runs the editing in place of the modal loop (tests, scripted runs):
    // edits the dialog's copies and returns whether it was accepted.
    using Runner = std::function<bool(CutSettingEdit &dialog)>;
    static void setRunner(Runner runner);

private:
    QListWidget *m_layerList = nullptr;
};

// The galvo variant.
class CutSettingEditGalvo : public CutSettingEdit
{
    Q_OBJECT
public:
    explicit CutSettingEditGalvo(QWidget *parent = nullptr);
    bool isGalvoEditor() const override { return true; }
};
