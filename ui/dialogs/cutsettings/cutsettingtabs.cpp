// The tabs group of both editors: its enabling rules and the spacing limit.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

using namespace cutsettings;

namespace {

template <class Dialog>
void updateTabsUi(Dialog &d)
{
    auto *f = d.form;
    if (!f->grp_Tabs->isChecked())
        return;
    const bool manual = f->rbTabsManual->isChecked();
    const bool spacing = f->rbTabUseSpacing->isChecked();
    f->sbTabSpacing->setEnabled(!manual && spacing);
    for (QWidget *w : {static_cast<QWidget *>(f->sbTabCount), static_cast<QWidget *>(f->rbTabUseSpacing),
                       static_cast<QWidget *>(f->rbTabUseCount), static_cast<QWidget *>(f->cbSkipInner)})
        w->setEnabled(!manual);
    f->cbTabsLimitMax->setEnabled(!manual && spacing);
    f->sbTabCountMax->setEnabled(!manual && spacing && f->cbTabsLimitMax->isChecked());
    // With even spacing the count is a minimum per shape.
    f->lblMinTabs->setText(spacing ? Dialog::tr("Min Tabs") : Dialog::tr("Tab Count"));
}

// Spacing from the tab size plus one millimetre up to 2000 mm, in the
// display unit; the value shown stays within the new range.
template <class Form>
void updateTabLimits(Form *f)
{
    const Units &u = displayUnits();
    const double shown = f->sbTabSpacing->value();
    const double sizeMm = f->sbTabSize->value() / double(u.lengthFactor);
    u.setupLengthSpinBox(f->sbTabSpacing, sizeMm + 1.0, 2000.0, 1.0, 2);
    const QSignalBlocker block(f->sbTabSpacing);
    f->sbTabSpacing->setValue(shown);
}

} // namespace

void CutSettingEdit::UpdateTabsUI()
{
    updateTabsUi(*this);
}

void CutSettingEditGalvo::UpdateTabsUI()
{
    updateTabsUi(*this);
}

void CutSettingEdit::TabsUpdateLimits()
{
    updateTabLimits(form);
}

void CutSettingEditGalvo::TabsUpdateLimits()
{
    updateTabLimits(form);
}

// Least form (cut settings editor, tabs and bridges): the live preview is
// switched by the tabs work of this editor.
void CutSettingEdit::UpdateTabPreview() {}

// Least form (cut settings editor, tabs and bridges): the live preview is
// switched by the tabs work of this editor.
void CutSettingEditGalvo::UpdateTabPreview() {}
