#pragma once

// The name prompt: a file name with a length limit and an overwrite-by-
// default box. It names a job stored in a controller's memory (through the
// protocols' hook, installed here with the protocols' other dialogs; the
// message boxes they ask for come with installAlertBoxes, ui/alerts) and a
// graphic of an art library.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

class GetTargetFilenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetTargetFilenameDialog(QWidget *parent = nullptr);

    // Title, label, the box's states (disabled: with the tool tip that says
    // why), then the length limit and the start text, all selected. A limit
    // of 0 or less leaves the edit's own.
    void setup(const QString &title, const QString &label, const QString &text, int maxLength, bool checked,
               bool enabled);
    // For a controller's memory: a name with a character outside Latin-1 is
    // refused with a message and the prompt stays, since stored it would
    // become "?" unseen. Other callers keep any text.
    void setLatin1Only(bool only) { m_latin1Only = only; }
    void accept() override;

    // The name as last set up or accepted, as text and as Latin-1 bytes
    // (characters outside Latin-1 become "?"), and the box's state.
    QString fileName;
    QByteArray fileNameBytes;
    bool overwrite = false;

    QLabel *lblLabel = nullptr;
    QLineEdit *leEdit = nullptr;
    QCheckBox *defaultOverwrite = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_GetTargetFilenameDialog_accepted();

private:
    bool m_latin1Only = false;
};

inline constexpr int kTargetFilenameMinimumWidth = 400;

// The protocols' file-name prompt and the DSP progress window become these widgets.
void installProtocolDialogs();
