#pragma once

// The dialog that asks under which name a job is stored in a controller's
// memory, and the installation of the protocols' dialog hooks (the message
// boxes they ask for come with installAlertBoxes, ui/alerts).

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
struct TargetFilenameRequest;

class GetTargetFilenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetTargetFilenameDialog(QWidget *parent = nullptr);

    // Title, label, length limit, name (Latin-1, all selected), and the
    // overwrite box, enabled only where the machine's files can be checked.
    void setRequest(const TargetFilenameRequest &request);
    // The edited name in Latin-1 and the box's state.
    void takeResult(TargetFilenameRequest &request) const;
    // A name with a character outside Latin-1 is refused with a message and
    // the prompt stays: stored, it would become "?" unseen.
    void accept() override;

    QLabel *label() const { return m_label; }
    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *overwriteBox() const { return m_overwrite; }

private:
    QLabel *m_label;
    QLineEdit *m_name;
    QCheckBox *m_overwrite;
};

inline constexpr int kTargetFilenameMinimumWidth = 400;

// The protocols' file-name prompt and the DSP progress window become these widgets.
void installProtocolDialogs();
