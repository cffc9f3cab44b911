#pragma once

// The licence viewer: shows ":/res/EULA.html", asks for Accept or Reject
// until the text's current version was accepted ("LastAcceptedEULA"), and
// saves a copy on request. A changed text is asked for again.

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QString>

#include <memory>

class QDialogButtonBox;
class QPushButton;
class QTextBrowser;

namespace Ui {

// The viewer's form, built in code.
class EULAViewer
{
public:
    void setupUi(QDialog *dialog);

    QTextBrowser *txtEULA = nullptr;
    QPushButton *pbSave = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

} // namespace Ui

class EULAViewer : public QDialog
{
    Q_OBJECT
public:
    explicit EULAViewer(QWidget *parent = nullptr);
    ~EULAViewer() override;

    // The start-up check shows the viewer only when this is false.
    bool isAccepted() const { return accepted; }
    const QByteArray &licenceFingerprint() const { return fingerprint; }
    Ui::EULAViewer *form() const { return ui.get(); }

private slots:
    void on_pbSave_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    std::unique_ptr<Ui::EULAViewer> ui;
    bool accepted = false;
    QString text;
    QFile file;
    QByteArray fingerprint;
};
