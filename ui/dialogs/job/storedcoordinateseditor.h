#pragma once

// The "Saved Positions" dialog: the current machine's named head positions,
// edited on a copy that replaces the device's list only on OK.

#include "model/document/laserdevice.h"

#include <QDialog>
#include <QList>
#include <QShowEvent>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QDragTreeWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class Units;

class StoredCoordinatesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit StoredCoordinatesEditor(QWidget *parent = nullptr);
    ~StoredCoordinatesEditor() override;

    // Set by the caller before the run. The device may be null; Z is 0 until
    // the caller knows it.
    void setDevice(LaserDevice *device) { m_device = device; }
    void setCurrentPosition(float x, float y)
    {
        m_curX = x;
        m_curY = y;
    }
    void setCurrentZ(float z) { m_curZ = z; }
    void setHasZAxis(bool hasZ) { m_hasZ = hasZ; }

    // The working copy, in list order.
    const QList<UserCoord> &coords() const { return m_coords; }
    // The entry the editors show, -1 for none.
    int currentIndex() const { return m_index; }

    QDragTreeWidget *twList = nullptr;
    QGroupBox *grpEditInfo = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *leName = nullptr;
    QLabel *lblName_2 = nullptr;
    QDoubleSpinBox *sbXPos = nullptr;
    QLabel *lblName_3 = nullptr;
    QDoubleSpinBox *sbYPos = nullptr;
    QCheckBox *cbIncludeZ = nullptr;
    QLabel *lblName_4 = nullptr;
    QDoubleSpinBox *sbZPos = nullptr;
    QLabel *lblOrigin = nullptr;
    QPushButton *pbSortByName = nullptr;
    QPushButton *pbAddNew = nullptr;
    QPushButton *pbDelete = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_twList_itemClicked(QTreeWidgetItem *item, int column);
    void on_pbAddNew_clicked();
    void on_pbDelete_clicked();
    void on_buttonBox_accepted();
    void on_leName_textChanged(const QString &text);
    void on_sbXPos_valueChanged(double value);
    void on_sbYPos_valueChanged(double value);
    void on_sbZPos_valueChanged(double value);
    void on_cbIncludeZ_stateChanged(int state);
    void on_pbSortByName_clicked();
    void on_twList_itemMoved(int from, int to);

private:
    QString positionText(const UserCoord &c) const;
    void fillList();
    void refreshRow(int index);
    void showEntry(int index);
    // The entry the editors may change now, or null while none is shown or
    // the editors are being filled.
    UserCoord *editedEntry();
    void selectShownRow();

    const Units &m_units;
    LaserDevice *m_device = nullptr;
    float m_curX = 0.0f;
    float m_curY = 0.0f;
    float m_curZ = 0.0f;
    bool m_hasZ = false;
    QList<UserCoord> m_coords;
    int m_index = -1;
    bool m_loading = false;
    bool m_firstShow = true;
};
