// The layer editor over a layer a dialog owns, answered through the editor's
// own buttons: which editor the machine gets, what the restricted flag
// hides, and that only a real change becomes one undo step; a layer the
// dialog frees with itself changes without one.

#include "ui/dialogs/cutsettings/editcutsettingwithundo.h"

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undomanager.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <utility>

namespace {

class EditCutSettingWithUndo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedUndo = std::exchange(appState().undoManager, &undo);
        savedProtocol = std::exchange(appState().protocol, nullptr);
        layer.subLayer(0).numPasses = 1;
    }
    void TearDown() override
    {
        appState().undoManager = savedUndo;
        appState().protocol = savedProtocol;
    }
    // The four controls the restricted flag hides, shown or not.
    template <class Form>
    static QList<bool> shown(const Form *f)
    {
        return {!f->cbOutput->isHidden(), !f->pbResetToDefault->isHidden(), !f->pbMakeDefault->isHidden(),
                !f->pbMakeDefaultForAll->isHidden()};
    }

    ScriptedDialogs dialogs;
    UndoManager undo;
    UndoManager *savedUndo = nullptr;
    Protocol *savedProtocol = nullptr;
    CutSetting layer;
};

} // namespace

// A galvo machine gets the galvo editor; a laser machine, or none, the
// laser one. Restricted hides the output switch and the three default
// buttons; unrestricted shows them.
TEST_F(EditCutSettingWithUndo, TheMachinePicksTheEditorAndRestrictedHidesTheLayerButtons)
{
    QList<bool> laserShown, galvoShown;
    dialogs.answer("CutSettingEdit", [&](QDialog &d) {
        laserShown = shown(static_cast<CutSettingEdit &>(d).form);
        return int(QDialog::Rejected);
    });
    dialogs.answer("CutSettingEditGalvo", [&](QDialog &d) {
        galvoShown = shown(static_cast<CutSettingEditGalvo &>(d).form);
        return int(QDialog::Rejected);
    });
    RecordingProtocol laser, galvo;
    galvo.galvo = true;
    const struct
    {
        Protocol *active;
        bool restricted;
        const char *editor;
    } cases[] = {
        {nullptr, true, "CutSettingEdit"},
        {&laser, false, "CutSettingEdit"},
        {&galvo, true, "CutSettingEditGalvo"},
        {&galvo, false, "CutSettingEditGalvo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.editor) + (c.restricted ? " restricted" : ""));
        appState().protocol = c.active;
        laserShown.clear();
        galvoShown.clear();
        const qsizetype before = dialogs.run().size();
        editCutSettingWithUndo(nullptr, &layer, c.restricted);
        ASSERT_EQ(dialogs.run().size(), before + 1);
        EXPECT_EQ(dialogs.run().last(), QByteArray(c.editor));
        const QList<bool> &flags = qstrcmp(c.editor, "CutSettingEdit") == 0 ? laserShown : galvoShown;
        EXPECT_EQ(flags, QList<bool>(4, !c.restricted));
    }
    EXPECT_EQ(undo.undoList.count, 0) << "rejected editors change nothing";
}

// OK without a change is no step; a change is one step that undo takes back.
TEST_F(EditCutSettingWithUndo, OnlyAChangeIsAnUndoStep)
{
    int passes = 0;
    dialogs.answer("CutSettingEdit", [&](QDialog &d) {
        auto &editor = static_cast<CutSettingEdit &>(d);
        if (passes)
            editor.form->sbNumPasses->setValue(passes);
        editor.form->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    });
    editCutSettingWithUndo(nullptr, &layer, false);
    EXPECT_EQ(undo.undoList.count, 0);
    EXPECT_EQ(layer.subLayer(0).numPasses, 1);

    passes = 4;
    editCutSettingWithUndo(nullptr, &layer, false);
    EXPECT_EQ(undo.undoList.count, 1);
    EXPECT_EQ(layer.subLayer(0).numPasses, 4);
    undo.undo();
    EXPECT_EQ(layer.subLayer(0).numPasses, 1);
    undo.redo();
    EXPECT_EQ(layer.subLayer(0).numPasses, 4);
}

// A layer the dialog frees with itself: the same editor and the change in
// place, and never a step that would outlive the layer.
TEST_F(EditCutSettingWithUndo, ADialogsOwnLayerChangesInPlaceWithoutAStep)
{
    bool restrictedShown = true;
    dialogs.answer("CutSettingEdit", [&](QDialog &d) {
        auto &editor = static_cast<CutSettingEdit &>(d);
        restrictedShown = !editor.form->pbMakeDefault->isHidden();
        editor.form->sbNumPasses->setValue(3);
        editor.form->buttonBox->button(QDialogButtonBox::Ok)->click();
        return editor.result();
    });
    editDialogCutSetting(nullptr, &layer, true);
    EXPECT_FALSE(restrictedShown);
    EXPECT_EQ(layer.subLayer(0).numPasses, 3);
    EXPECT_EQ(undo.undoList.count, 0);
}
