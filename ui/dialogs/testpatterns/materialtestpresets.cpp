// Material test presets and the ".vtmt" files that keep them: the built-in
// resource, the user file in the presets folder and exchanged copies. A
// preset holds both axes by list position and the three template layers.

#include "ui/dialogs/testpatterns/materialtest.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/presets/presetfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonObject>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

const QString kExtension = QStringLiteral("vtmt");
// In the order of m_layers: material, text, border. Loading and saving use the position in this
// array as the index into that list, so the two must stay aligned.
const char *const kTemplateKeys[] = {"MaterialCut", "TextCut", "BorderCut"};

// Keys shared by the dialog's widget table and the field name map. A preset key is an axis letter,
// X or Y, followed by the field's name.
enum Field { Count = 0, Param = 1, Min = 2, Max = 3, Size = 4, Center = 5 };

PresetFileKind presetKind()
{
    return {MaterialTest::tr("%1 Material Test Presets (%2)").arg(QStringLiteral("Vantor"), QStringLiteral("*.") + kExtension),
            kExtension};
}

// Min and Max are kept in mm/s and mm, whatever the user's units: by list
// position, as the file format has it.
double rangeFactor(int position)
{
    const Units &u = appState().uiUnits;
    if (position == 0)
        return u.speedFactor;
    if (position == 2)
        return u.lengthFactor;
    return 1.0;
}

void replaceTemplate(CutSetting *layer, const CutSetting &loaded)
{
    // An identical template is left alone, so applying the same preset twice adds no empty step to
    // the undo history.
    if (!layer || loaded.diffFields(*layer).isEmpty())
        return;
    if (UndoManager *undo = appState().undoManager)
        undo->push(new UndoReplaceCutSetting(layer, loaded, false));
    else
        *layer = loaded;
}

} // namespace

QString MaterialTest::userPresetsPath()
{
    return presetsFolder() + QStringLiteral("/material_test_presets.") + kExtension;
}

// Reads both stores from disk and replaces the user presets held in memory, so changes not yet
// written would be lost; fillPresetCombo() skips it in that case. If the built-in resource fails
// to load, the built-in map keeps what it had.
void MaterialTest::loadPresets()
{
    m_builtInPresetFile = JsonFile(QStringLiteral(":/res/misc/MaterialTestPresets.") + kExtension);
    if (m_builtInPresetFile.root().typeId() != QMetaType::QVariantMap) {
        qDebug() << "Failed to load Image Presets.";
        qDebug() << m_builtInPresetFile.error();
    } else {
        m_builtInPresets = m_builtInPresetFile.root().toMap();
    }
    const QString path = userPresetsPath();
    m_userPresetFile = JsonFile(path);
    m_userFileUnreadable = false;
    if (m_userPresetFile.root().typeId() != QMetaType::QVariantMap) {
        // A file that is there but holds no presets may be a damaged or newer
        // file of the user's: it is kept, not written over.
        m_userFileUnreadable = QFileInfo::exists(path);
        m_userPresetFile.setRoot(QVariantMap());
    }
    m_userPresets = m_userPresetFile.root().toMap();
}

void MaterialTest::fillPresetCombo()
{
    // After a failed write the file no longer holds what the user has.
    if (!m_presetsUnsaved)
        loadPresets();
    // The item data tells the entries apart for currentPreset(): none for the blank line, false
    // for the headings, true for a built-in preset, and the name as a string for a user preset.
    // This way a built-in and a user preset may share a name.
    cmbPreset->clear();
    cmbPreset->addItem(QString());
    cmbPreset->addItem(tr("-----Built-In Presets-----"), false);
    for (auto it = m_builtInPresets.cbegin(); it != m_builtInPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), true);
    cmbPreset->addItem(tr("-------User Presets-------"), false);
    for (auto it = m_userPresets.cbegin(); it != m_userPresets.cend(); ++it)
        cmbPreset->addItem(it.key(), it.key());
}

// Writes the whole user map. On failure the map stays in memory and m_presetsUnsaved is set, which
// stops the next combo refill from reloading the older file over it. The next successful save
// clears the flag.
bool MaterialTest::saveUserPresets()
{
    const QString path = userPresetsPath();
    if (m_userFileUnreadable && !keepUnreadablePresetsAside(this, path)) {
        m_presetsUnsaved = true;
        return false;
    }
    // Cleared before the write, because the old file has been put aside by now. If the write
    // fails, a second try doesn't put it aside again.
    m_userFileUnreadable = false;
    m_userPresetFile.setRoot(m_userPresets);
    if (!m_userPresetFile.save(path)) {
        m_presetsUnsaved = true;
        showAlertCritical(tr("Error saving presets"), m_userPresetFile.error(), false, false, this);
        return false;
    }
    m_presetsUnsaved = false;
    return true;
}

// Returns false for the blank line, the headings and a name no longer in its store, and then
// leaves the outputs untouched. The name and builtIn pointers may be null.
bool MaterialTest::currentPreset(QVariantMap &preset, QString *name, bool *builtIn) const
{
    const QVariant data = cmbPreset->currentData();
    const QString text = cmbPreset->currentText();
    const QVariantMap *store = nullptr;
    QString key;
    if (data.typeId() == QMetaType::Bool && data.toBool()) {
        store = &m_builtInPresets;
        key = text;
    } else if (data.typeId() == QMetaType::QString) {
        store = &m_userPresets;
        key = data.toString();
    }
    if (!store || !store->contains(key))
        return false;
    preset = store->value(key).toMap();
    if (name)
        *name = key;
    if (builtIn)
        *builtIn = store == &m_builtInPresets;
    return true;
}

// Copies the selected preset into the widgets and the three templates. m_loading stays set while
// the widgets change, and generate() runs once after it is cleared. Unknown keys and unusable
// values are skipped one by one, so the rest of the preset still applies.
void MaterialTest::applyPreset()
{
    QVariantMap preset;
    QString presetName;
    if (!currentPreset(preset, &presetName))
        return;
    QStringList held;
    m_loading = true;
    // The rows' parameter first, then the columns': choosing one may move
    // the other, and the ranges follow the choice.
    QStringList keys = preset.keys();
    // Each hit is put at the front, so the order ends up as YParam, XParam, then the remaining
    // keys. Ranges set before the parameters would be replaced when the choice changes.
    for (const QString &front : {QStringLiteral("XParam"), QStringLiteral("YParam")}) {
        if (keys.removeOne(front))
            keys.prepend(front);
    }
    const QMap<int, QString> &fieldNames = materialTestFieldNames();
    for (const QString &key : std::as_const(keys)) {
        const QVariant value = preset.value(key);
        const auto templateKey = std::find_if(std::begin(kTemplateKeys), std::end(kTemplateKeys),
                                              [&](const char *k) { return key == QLatin1String(k); });
        if (templateKey != std::end(kTemplateKeys)) {
            const qsizetype which = templateKey - std::begin(kTemplateKeys);
            if (value.typeId() != QMetaType::QVariantMap || m_layers.size() != 3)
                continue;
            CutSetting *layer = m_layers[which];
            CutSetting loaded;
            CutSetting::fromJson(variantMapToJsonObject(value.toMap()), &loaded);
            // The layer in use keeps its own name; only the settings come from the preset.
            loaded.name = layer->name;
            // A preset's layer goes to a job: held as every layer read from a file.
            QList<HeldLayerValue> values;
            loaded.holdToFieldRanges(&values);
            for (const HeldLayerValue &v : std::as_const(values)) {
                const QString text = heldLayerValueText(v);
                qDebug().noquote() << text;
                held << text;
            }
            replaceTemplate(layer, loaded);
            continue;
        }
        if (key.size() < 2 || (key[0] != QLatin1Char('X') && key[0] != QLatin1Char('Y')))
            continue;
        // The axis letter is cut off and the rest looked up by name; -1 marks a name that is not a
        // field.
        const int field = fieldNames.key(key.mid(1), -1);
        const auto it = fields.constFind(field);
        if (field < 0 || it == fields.cend())
            continue;
        const double v = value.toDouble();
        // NaN and infinity stop here, since converting them to int below would be undefined.
        if (!std::isfinite(v))
            continue;
        QWidget *widget = key[0] == QLatin1Char('Y') ? it->first : it->second;
        switch (field) {
        case Count: {
            auto *box = static_cast<QSpinBox *>(widget);
            // Clamped as a double before the cast, so that a huge number such as 1e12 ends at the
            // box's maximum instead of overflowing int.
            box->setValue(int(std::clamp(v, double(box->minimum()), double(box->maximum()))));
            break;
        }
        case Param: {
            // A position this machine's list lacks leaves the axis alone.
            auto *box = static_cast<QComboBox *>(widget);
            const int index = v >= 0.0 && v < box->count() ? int(v) : -1;
            if (index >= 0)
                box->setCurrentIndex(index);
            break;
        }
        case Min:
        case Max: {
            // The factor follows the parameter position stored in the preset, the same one the
            // saved range was divided by.
            const double position = preset.value(key.left(1) + fieldNames.value(Param)).toDouble();
            static_cast<QDoubleSpinBox *>(widget)->setValue(v * rangeFactor(int(position)));
            break;
        }
        default:
            static_cast<QDoubleSpinBox *>(widget)->setValue(v);
            break;
        }
    }
    // The loaded templates may switch text or border output on or off, so the check boxes are
    // brought in line with them before the design is generated.
    if (m_layers.size() == 3) {
        if (cbEnableText->isChecked() != m_layers[1]->doOutput)
            cbEnableText->setChecked(m_layers[1]->doOutput);
        if (cbEnableBorder->isChecked() != m_layers[2]->doOutput)
            cbEnableBorder->setChecked(m_layers[2]->doOutput);
    }
    m_loading = false;
    generate();
    if (!held.isEmpty())
        showAlertWarning(tr("Preset values held"),
                         tr("The preset \"%1\" held values past what the layer settings take; they were set "
                            "within them:\n%2")
                             .arg(presetName, held.join(QLatin1Char('\n'))),
                         false, false, this);
}

// Stores the current widgets and templates under a name the user gives. A user preset proposes its
// own name, and accepting it replaces that entry; a built-in one proposes a copy, as only the user
// map is written.
void MaterialTest::savePreset()
{
    QVariantMap current;
    QString name;
    bool builtIn = false;
    QString proposed;
    if (currentPreset(current, &name, &builtIn))
        proposed = builtIn ? name + tr(" (copy)") : name;
    QInputDialog ask(this);
    ask.setWindowTitle(tr("Preset Name"));
    ask.setLabelText(tr("Preset Name"));
    ask.setTextValue(proposed);
    if (execDialog(ask) != QDialog::Accepted)
        return;
    const QString chosen = ask.textValue();
    if (chosen.isEmpty())
        return;

    QVariantMap preset;
    const QMap<int, QString> &fieldNames = materialTestFieldNames();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QString &fieldName = fieldNames.value(it.key());
        // The first widget of each field belongs to the rows (Y), the second to the columns (X).
        // Each is paired with its axis's parameter combo, whose position picks the range factor.
        const std::pair<QWidget *, QWidget *> axes[] = {{it->first, cbYParam}, {it->second, cbXParam}};
        for (int axis = 0; axis < 2; ++axis) {
            QWidget *widget = axes[axis].first;
            const QString key = QLatin1Char(axis == 0 ? 'Y' : 'X') + fieldName;
            // Every field is filed as a double, counts and list positions included; applyPreset()
            // converts them back after checking their range.
            double v = 0.0;
            switch (it.key()) {
            case Count: v = static_cast<QSpinBox *>(widget)->value(); break;
            case Param: v = static_cast<QComboBox *>(widget)->currentIndex(); break;
            case Min:
            case Max:
                v = static_cast<QDoubleSpinBox *>(widget)->value()
                    / rangeFactor(static_cast<QComboBox *>(axes[axis].second)->currentIndex());
                break;
            default: v = static_cast<QDoubleSpinBox *>(widget)->value(); break;
            }
            preset.insert(key, v);
        }
    }
    for (int i = 0; i < 3 && i < m_layers.size(); ++i) {
        QJsonObject object;
        m_layers[i]->toJson(object, false);
        preset.insert(QLatin1String(kTemplateKeys[i]), jsonObjectToVariantMap(object));
    }
    m_userPresets.insert(chosen, preset);
    saveUserPresets();
    fillPresetCombo();
    // The refill rebuilt the list, so the new entry has to be found again. Matching on string data
    // rather than on the text avoids picking a built-in preset of the same name.
    for (int i = 0; i < cmbPreset->count(); ++i) {
        const QVariant data = cmbPreset->itemData(i);
        if (data.typeId() == QMetaType::QString && data.toString() == chosen) {
            cmbPreset->setCurrentIndex(i);
            break;
        }
    }
}

void MaterialTest::deletePreset()
{
    const QVariant data = cmbPreset->currentData();
    // Only user presets carry string data, so the blank line, the headings and built-in presets
    // end here.
    if (data.typeId() != QMetaType::QString || !m_userPresets.contains(data.toString()))
        return;
    const QString name = data.toString();
    if (!showAlertWarning(tr("Delete Material Test Preset"),
                          tr("Are you sure you want to delete the preset \"%1\"?").arg(name), true, false, this))
        return;
    m_userPresets.remove(name);
    saveUserPresets();
    fillPresetCombo();
}

void MaterialTest::exportPresets()
{
    // With anything but a user preset selected, an empty name is passed along with the whole user
    // map.
    const QVariant data = cmbPreset->currentData();
    exportPresetsToFile(this, tr("Export Material Test Presets"), m_userPresets,
                        data.typeId() == QMetaType::QString ? data.toString() : QString(), presetKind());
}

void MaterialTest::importPresets()
{
    // The import works directly on the user map; a false result skips both the save and the
    // refill.
    if (!importPresetsFromFile(this, tr("Import Material Test Presets"), m_userPresets, presetKind()))
        return;
    saveUserPresets();
    fillPresetCombo();
}

// Qt emits activated only for a choice made by the user, so refilling the combo or selecting a
// saved entry from code doesn't apply a preset.
void MaterialTest::on_cmbPreset_activated(int)
{
    applyPreset();
}

void MaterialTest::on_pbSavePreset_clicked()
{
    savePreset();
}

void MaterialTest::on_pbDeletePreset_clicked()
{
    deletePreset();
}

void MaterialTest::on_pbExport_clicked()
{
    exportPresets();
}

void MaterialTest::on_pbImport_clicked()
{
    importPresets();
}
