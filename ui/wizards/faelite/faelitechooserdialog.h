#pragma once

// The first-start question of which Faelite model the user has; it hands
// back the device type's name and creates nothing itself.

#include <QDialog>

class QDialogButtonBox;
class QPushButton;

class FaeliteChooserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FaeliteChooserDialog(QWidget *parent = nullptr);

    // The chosen device type's name; empty until a model was pressed.
    QString deviceTypeName() const { return m_deviceTypeName; }

    QPushButton *pbFaelitePro = nullptr;
    QPushButton *pbFaelite2 = nullptr;
    QPushButton *pbFaeliteA4 = nullptr;
    QPushButton *pbFaeliteA3 = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbFaelitePro_clicked();
    void on_pbFaelite2_clicked();
    void on_pbFaeliteA4_clicked();
    void on_pbFaeliteA3_clicked();

private:
    void choose(const QString &typeName);

    QString m_deviceTypeName;
};
