#pragma once

// Corrects the step value of machine axes from a measured move: the user
// enters the distance the machine was told to move and the one it really
// moved, the dialog works out the step value that makes them agree, queues
// such changes for several axes and writes them to the controller in one go.

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class Protocol;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;

class CalibrateAxis : public QDialog
{
    Q_OBJECT
public:
    // values: controller setting id -> value as read; axes: axis name -> the
    // id of its step setting; titles: axis name -> that setting's name.
    CalibrateAxis(const QMap<int, QVariant> &values, const QMap<QString, int> &axes,
                  const QMap<QString, QString> &titles, Protocol *protocol, QWidget *parent = nullptr);
    // The same, parent first, as the dialog factory makes dialogs.
    CalibrateAxis(QWidget *parent, const QMap<int, QVariant> &values, const QMap<QString, int> &axes,
                  const QMap<QString, QString> &titles, Protocol *protocol)
        : CalibrateAxis(values, axes, titles, protocol, parent)
    {
    }

    QComboBox *cbAxis = nullptr;
    QDoubleSpinBox *dsReqDist = nullptr;
    QDoubleSpinBox *dsActDist = nullptr;
    QLabel *lblCurStepsHeader = nullptr;
    QLabel *lblCurSteps = nullptr;
    QLabel *lblNewStepsHeader = nullptr;
    QLabel *lblNewSteps = nullptr;
    QLabel *lblQueued = nullptr;
    QListWidget *listChanges = nullptr;
    QLabel *lblStatus = nullptr; // shown once a write has failed
    QPushButton *pbWrite = nullptr;
    QPushButton *pbCancel = nullptr;

private slots:
    void on_cbAxis_currentIndexChanged(int index);
    void on_dsReqDist_valueChanged(double value);
    void on_dsActDist_valueChanged(double value);
    void on_pbWrite_clicked();
    void on_pbCancel_clicked();

private:
    void buildForm();
    void initialise();
    void selectAxis(const QString &name);
    void recompute();
    void refreshDisplay();
    void rememberAxis();

    QMap<int, QVariant> m_values;
    QMap<QString, int> m_axes;
    QMap<QString, QString> m_titles;
    // Guarded: a reconnect elsewhere may free it while the dialog is open.
    QPointer<Protocol> m_protocol;
    bool m_divides = false; // the protocol's step rule, read as the dialog opens

    QMap<QString, double> m_currentSteps;
    QMap<QString, double> m_newSteps;
    QMap<QString, double> m_actualDistances; // 0: none entered for the axis
    QString m_axis;
    double m_stepValue = 0.0;
};
