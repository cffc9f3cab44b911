#pragma once

// The custom G-code page of the device settings: one editor per command
// block of the chosen flavour, each with the flavour's default as its
// placeholder and, under it, an example of what the block writes or the
// error its text holds; beside them the flavour chooser and the protocol's
// options. The block engine is GCodeSettings: this page only edits, checks
// and stores.

#include "CoreGui/laser/gcode/gcodesettings.h"
#include "CoreGui/laser/gcode/gcodevariables.h"
#include "CoreGui/laser/protocoloption.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QTimer>
#include <QWidget>

class BlockEdit;
class LaserDevice;
class Protocol;
class Protocol_GCode_Custom;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ProtocolSettings {
class ProtocolSettingsUI;
}

class CustomGCodeConfig : public QWidget
{
    Q_OBJECT
public:
    // A block is checked this long after its last keystroke.
    static constexpr int kCheckDelayMs = 400;

    explicit CustomGCodeConfig(QWidget *parent = nullptr);
    ~CustomGCodeConfig() override;

    // Neither is owned: the device settings dialog holds both. Called each
    // time that dialog is shown.
    void setDevice(LaserDevice *device, Protocol *protocol);
    // The blocks, the flavour and the options into the device; only for the
    // custom G-code protocol.
    void saveToDevice();

    // The engine the blocks are checked with (its comment characters follow
    // the options).
    const GCodeSettings &checker() const { return m_checker; }
    // The row widgets by block key; null for a block without a row.
    BlockEdit *blockEditor(const QString &key) const { return m_editors.value(key); }
    QLabel *exampleLabel(const QString &key) const { return m_examples.value(key); }
    QLabel *errorLabel(const QString &key) const { return m_errors.value(key); }
    // The block keys of the rows, top to bottom.
    QStringList rowKeys() const { return m_rowKeys; }
    ProtocolSettings::ProtocolSettingsUI *optionsForm() const { return m_options; }

    QLabel *lblCustomIntro = nullptr;
    QScrollArea *scrollCustom = nullptr;
    QWidget *scrollCustomBase = nullptr;
    QVBoxLayout *customBlockLayout = nullptr;
    QScrollArea *scrlOptions = nullptr;
    QWidget *scrollCustomBase_3 = nullptr;
    QVBoxLayout *customBlockLayout_3 = nullptr;
    QLabel *lblCustomOptionHeading = nullptr;
    QLabel *label_28 = nullptr;
    QComboBox *cmbFlavor = nullptr;
    QVBoxLayout *settingLayout = nullptr;
    QLabel *lblProtocolRemove = nullptr;
    QTimer customCheckTimer;

private slots:
    void onCustomCheckTimer();
    void onCustomBlockChanged();
    void on_cmbFlavor_currentIndexChanged(int index);
    void SettingsCallback(const QString &key);

protected:
    // Fills table with the flavour's blocks, texts over the flavour's
    // defaults, and defaults with those defaults.
    virtual void loadBlockTable(int flavour, const QMap<QString, QString> &texts,
                                GCodeSettings &table, QMap<QString, QString> &defaults) const;

private:
    void buildForm();
    void loadFromProtocol();
    void buildOptionWidgets();
    void clearOptionWidgets();
    void buildBlockEditors();
    void addBlockEditor(const QString &key, const QString &title, const QString &description,
                        const QString &defaultText, const QString &storedText);
    void clearBlockEditors();
    void checkBlock(BlockEdit *editor);
    void fitEditorHeight(BlockEdit *editor, const QString &text) const;
    void applyAccessoryStates();
    int protocolFlavour() const;
    Protocol_GCode_Custom *customProtocol() const;

    LaserDevice *m_device = nullptr;
    Protocol *m_protocol = nullptr;
    GCodeSettings m_checker;
    int m_flavour = 0;
    QMap<QString, QString> m_blockTexts;

    QMap<QString, BlockEdit *> m_editors;
    QHash<BlockEdit *, QString> m_keys;
    QMap<QString, QLabel *> m_examples;
    QMap<QString, QLabel *> m_errors;
    QList<QLabel *> m_titles;
    QList<QFrame *> m_separators;
    QStringList m_rowKeys;
    BlockEdit *m_lastChanged = nullptr;
    GCodeVariables m_samples;

    ProtocolSettings::ProtocolSettingsUI *m_options = nullptr; // a child of the page
    QMap<QString, ProtocolOption> m_optionDefs;
};
