// Image presets of the image adjustment dialog and the ".vtimg" files that
// keep them: the built-in resource, the user file and exchanged copies.

#include "ui/dialogs/image/adjustimagedialog.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/presets/presetfiles.h"
#include "ui/dialogs/presets/saveimagepresetdialog.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>

namespace {

// Loads, lists, applies, saves, deletes and exchanges the dialog's image presets, each a map from
// setting keys to values. Two maps feed the preset box: the built-in one is only read, while
// saving, deleting and importing change the user one, write it to disk and then rebuild the box.
// The type of an entry's item data tells the kinds apart, and currentPreset turns the selection
// back into a map. Choosing an entry writes its values into the live image and layer, then
// refreshes the controls and the preview.
const char *const kKeys[] = {"ImgMode",  "Negative",      "HalftoneCells", "HalftoneAngle", "ImgInterval",
                             "Contrast", "EnhanceRadius", "Brightness",    "EnhanceAmount", "Gamma"};

// Gives a key's position in kKeys, which is also the field number the save dialog uses, or -1 for
// an unknown key. The order of kKeys must therefore match the switch in on_pbSavePreset_clicked.
int fieldOfKey(const QString &key)
{
    // The bound is the length of kKeys and has to change with it.
    for (int i = 0; i < 10; ++i)
        if (key == QLatin1String(kKeys[i]))
            return i;
    return -1;
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

// A finite number of the key's type, clamped to what its control can set.
bool clampedNumber(const QVariant &v, double lo, double hi, float &out)
{
    // On refusal `out` keeps its old value, so callers use it only after true.
    if (!isNumber(v))
        return false;
    out = float(std::clamp(v.toDouble(), lo, hi));
    return true;
}

PresetFileKind presetKind()
{
    return {AdjustImageDialog::tr("%1 Image Presets (%2)").arg(QStringLiteral("Vantor"), QStringLiteral("*.vtimg")),
            QStringLiteral("vtimg")};
}

} // namespace

// Returns whether the user file gave any root at all, even one of the wrong type; it says nothing
// about the built-in presets. Replaces userPresets, so changes not yet written would be lost.
bool AdjustImageDialog::loadPresets()
{
    builtInPresetFile = JsonFile(QStringLiteral(":/res/misc/ImagePresets.vtimg"));
    if (builtInPresetFile.root().typeId() != QMetaType::QVariantMap) {
        qDebug() << "Failed to load Image Presets.";
        qDebug() << builtInPresetFile.error();
    } else {
        builtInPresets = builtInPresetFile.root().toMap();
    }
    const QString path = imagePresetsPath();
    userPresetFile = JsonFile(path);
    // Read before setRoot below, which would make a missing root look present.
    const bool held = !userPresetFile.root().isNull();
    m_userFileUnreadable = false;
    if (userPresetFile.root().typeId() != QMetaType::QVariantMap) {
        // A file that is there but holds no presets may be a damaged or newer
        // file of the user's: the first save keeps it aside.
        m_userFileUnreadable = QFileInfo::exists(path);
        // From here on the root is a map, so a missing file simply means no user presets.
        userPresetFile.setRoot(QVariantMap());
    }
    userPresets = userPresetFile.root().toMap();
    return held;
}

// Item data marks each entry: none for the blank first row, false for a heading, true for a
// built-in preset, and the name as a string for a user preset. currentPreset and the button
// handlers rely on these types.
void AdjustImageDialog::fillPresetList()
{
    // After a failed write the file no longer holds what the user has.
    if (!m_presetsUnsaved)
        loadPresets();
    cmbPreset->clear();
    cmbPreset->addItem(QString());
    cmbPreset->addItem(tr("-----Built-In Presets-----"), false);
    for (auto it = builtInPresets.cbegin(); it != builtInPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), true);
    cmbPreset->addItem(tr("-------User Presets-------"), false);
    for (auto it = userPresets.cbegin(); it != userPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), it.key());
    // Selecting from code does not emit activated, so rebuilding the list applies no preset.
    cmbPreset->setCurrentIndex(0);
}

bool AdjustImageDialog::saveUserPresets()
{
    const QString path = userPresetFile.path().isEmpty() ? imagePresetsPath() : userPresetFile.path();
    // If the old file could not be kept aside, nothing is written over it; the presets stay in
    // memory and count as unsaved.
    if (m_userFileUnreadable && !keepUnreadablePresetsAside(this, path)) {
        m_presetsUnsaved = true;
        return false;
    }
    m_userFileUnreadable = false;
    userPresetFile.setRoot(userPresets);
    if (userPresetFile.save(path)) {
        m_presetsUnsaved = false;
        return true;
    }
    m_presetsUnsaved = true;
    showAlertCritical(tr("Error saving presets"), userPresetFile.error(), false, false, this);
    return false;
}

// Returns false for the blank row, a heading or a name no longer in its map, and then leaves all
// outputs untouched.
bool AdjustImageDialog::currentPreset(QVariantMap &preset, QString *name, bool *builtIn) const
{
    const QVariant data = cmbPreset->currentData();
    const QString text = cmbPreset->currentText();
    // A built-in entry carries only true, so its visible text serves as the key.
    if (data.typeId() == QMetaType::Bool && data.toBool()) {
        if (!builtInPresets.contains(text))
            return false;
        preset = builtInPresets.value(text).toMap();
        if (name)
            *name = text;
        if (builtIn)
            *builtIn = true;
        return true;
    }
    if (data.typeId() == QMetaType::QString) {
        const QString key = data.toString();
        if (!userPresets.contains(key))
            return false;
        preset = userPresets.value(key).toMap();
        if (name)
            *name = key;
        if (builtIn)
            *builtIn = false;
        return true;
    }
    return false;
}

// Writes straight into the image and layer, without touching the controls or marking anything
// dirty; the caller does both afterwards. Needs both pointers set and `linked` up to date. Keys
// absent from the preset leave their settings as they are.
void AdjustImageDialog::applyPreset(const QVariantMap &preset)
{
    // Held to the boxes that show them, the layer editor's of this machine.
    const auto within = [this](const QVariant &v, const QDoubleSpinBox *box, float &out) {
        const CutFieldBounds b = cutsettings::boxBounds(boxEditor(), box);
        return clampedNumber(v, b.low, b.high, out);
    };
    float number = 0.0f;
    for (auto it = preset.cbegin(); it != preset.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &v = it.value();
        // With a linked layer the layer settings are skipped, while the image's own tone values
        // below still apply.
        if (!linked) {
            if (key == QLatin1String("ImgMode")) {
                if (v.typeId() == QMetaType::QString)
                    layer->ditherMode = imageModeFromDisplayName(v.toString());
            } else if (key == QLatin1String("Negative")) {
                if (v.typeId() == QMetaType::Bool)
                    layer->negative = v.toBool();
            } else if (key == QLatin1String("HalftoneCells")) {
                if (within(v, sbHalftoneCells, number))
                    layer->cellsPerInch = number;
            } else if (key == QLatin1String("HalftoneAngle")) {
                if (within(v, sbHalftoneAngle, number))
                    layer->halftoneAngle = number;
            } else if (key == QLatin1String("ImgInterval")) {
                if (within(v, sbImgInterval, number) && layer->subLayerCount() > 0) {
                    layer->subLayer(0).interval = number;
                    // Keeps dpi in step with the interval: 0.1 mm gives 25.4 / 0.1 = 254 dpi.
                    layer->dpi = 25.4f / number;
                }
            }
        }
        if (key == QLatin1String("Contrast")) {
            // Stored as a fraction, not a percentage: 0.9 is cut to 0.7.
            if (clampedNumber(v, -0.7, 0.7, number))
                image->contrast = number;
        } else if (key == QLatin1String("Brightness")) {
            if (clampedNumber(v, -0.7, 0.7, number))
                image->brightness = number;
        } else if (key == QLatin1String("EnhanceAmount")) {
            if (clampedNumber(v, 0.0, 15.0, number))
                image->enhanceAmount = number;
        } else if (key == QLatin1String("Gamma")) {
            if (clampedNumber(v, 0.0, 3.0, number))
                image->gamma = number;
        } else if (key == QLatin1String("EnhanceRadius")) {
            // A radius must be whole: 2.0 is taken, 2.5 is skipped rather than rounded.
            if (clampedNumber(v, 0.0, 50.0, number) && number == std::trunc(number))
                image->enhanceRadius = int(number);
        }
    }
}

void AdjustImageDialog::on_cmbPreset_activated(int)
{
    if (!image || !layer)
        return;
    QVariantMap preset;
    if (!currentPreset(preset))
        return;
    // Must precede applyPreset, which reads it to decide whether layer settings may change.
    linked = layer->hasValidLink();
    applyPreset(preset);
    updateControls();
    image->toneDirty = 1;
    image->blurDirty = 1;
    image->displayDirty = 1;
    // Preset amounts are clamped to 0 to 15, so -1 equals none of them.
    image->appliedAmount = -1.0f;
    image->markChanged();
    image->notifyDependents();
    refresh();
}

void AdjustImageDialog::on_pbSavePreset_clicked()
{
    if (!image || !layer)
        return;
    QVariantMap preset;
    QString name;
    bool builtIn = false;
    QString proposed;
    QList<int> fields;
    if (currentPreset(preset, &name, &builtIn)) {
        // Built-in presets are never overwritten, so their name is offered as a copy; a user
        // preset keeps its name and can be replaced.
        proposed = builtIn ? name + QStringLiteral(" (copy)") : name;
        for (auto it = preset.cbegin(); it != preset.cend(); ++it)
            if (const int field = fieldOfKey(it.key()); field >= 0)
                fields << field;
    }
    SaveImagePresetDialog dialog(this);
    // Nothing selected, or a preset without a known key, offers every field.
    if (fields.isEmpty())
        fields = dialog.allFields();
    dialog.setup(proposed, fields, builtInPresets.keys(), userPresets.keys());
    if (execDialog(dialog) != QDialog::Accepted)
        return;

    QVariantMap saved;
    for (int field : dialog.fields()) {
        QVariant v;
        switch (field) {
        // Stored by display name, since applyPreset accepts the mode only as a string.
        case 0: v = imageModeDisplayName(layer->ditherMode); break;
        case 1: v = layer->negative; break;
        case 2: v = double(layer->cellsPerInch); break;
        case 3: v = double(layer->halftoneAngle); break;
        case 4: v = double(layer->subLayerCount() > 0 ? layer->subLayer(0).interval : 0.0f); break;
        case 5: v = double(image->contrast); break;
        case 6: v = image->enhanceRadius; break;
        case 7: v = double(image->brightness); break;
        case 8: v = double(image->enhanceAmount); break;
        case 9: v = double(image->gamma); break;
        // Also keeps an unknown field number from indexing past kKeys below.
        default: continue;
        }
        saved.insert(QLatin1String(kKeys[field]), v);
    }
    const QString chosen = dialog.presetName();
    // An existing user preset of the same name is replaced whole, so fields left out this time are
    // gone from it.
    userPresets.insert(chosen, saved);
    // Saved before the list is rebuilt, because fillPresetList reads the file again. If the save
    // fails it skips that reading, and the new preset still appears from memory.
    saveUserPresets();
    fillPresetList();
    const int index = cmbPreset->findData(chosen);
    if (index >= 0)
        cmbPreset->setCurrentIndex(index);
}

void AdjustImageDialog::on_pbDeletePreset_clicked()
{
    const QVariant data = cmbPreset->currentData();
    // Only user entries hold a string, so headings, the blank row and built-in presets end here.
    if (data.typeId() != QMetaType::QString || !userPresets.contains(data.toString()))
        return;
    const QString name = data.toString();
    if (!showAlertWarning(tr("Delete Image Preset"), tr("Are you sure you want to delete the preset \"%1\"?").arg(name),
                          true, false, this))
        return;
    userPresets.remove(name);
    saveUserPresets();
    fillPresetList();
}

void AdjustImageDialog::on_pbExport_clicked()
{
    // The user presets are handed over with the selected one's name, or an empty name when no user
    // preset is selected.
    const QVariant data = cmbPreset->currentData();
    exportPresetsToFile(this, tr("Export Image Presets"), userPresets,
                        data.typeId() == QMetaType::QString ? data.toString() : QString(), presetKind());
}

void AdjustImageDialog::on_pbImport_clicked()
{
    if (!importPresetsFromFile(this, tr("Import Image Presets"), userPresets, presetKind()))
        return;
    saveUserPresets();
    fillPresetList();
}
