#pragma once

// The licence viewer, made and run through the dialog factory; the start-up
// checks show it for real.

#include "ui/dialogs/dialogfactory.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QTextBrowser;

// Shows the licence text of ":/res/EULA.html" with Accept and Decline.
// Accepting records the text's digest as "LastAcceptedEULA", so a changed
// text is asked for again.
class EULAViewer : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *kResourcePath = ":/res/EULA.html";

    explicit EULAViewer(QWidget *parent = nullptr);
    ~EULAViewer() override;

    // The licence as shipped; empty when the resource is missing.
    static QByteArray licenceText();
    // Lower-case hexadecimal SHA-256 of the licence text.
    static QString licenceDigest();
    // The preferences hold this text's digest.
    static bool alreadyAccepted();

    void done(int result) override;

    QTextBrowser *tbLicence = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
