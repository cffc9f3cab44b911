#pragma once

// "Camera Selection Help": for the machine's work area, what each known
// camera model sees and how high it must hang to see it all. The work area
// starts as the device's size, copied in at the first show; the user may
// change it. A double-click on a model opens its product page. The models
// are the program's camera product table (app/core/statictables).

#include <QDialog>

#include <memory>

class LaserDevice;
class QShowEvent;
class QTreeWidgetItem;
struct CameraProduct;

// What a camera of that model sees when it must see a W x H mm work area,
// and the lowest height (mm) it can hang at to see it all.
struct CameraView
{
    double seenWidth = 0.0;
    double seenHeight = 0.0;
    double mountingHeight = 0.0;
};
CameraView cameraViewOf(double workWidth, double workHeight, const CameraProduct &product);

namespace Ui {
class CameraChooser;
}

class CameraChooser : public QDialog
{
    Q_OBJECT
public:
    explicit CameraChooser(QWidget *parent = nullptr, LaserDevice *device = nullptr);
    ~CameraChooser() override;

    LaserDevice *device() const { return m_device; }
    void setDevice(LaserDevice *device) { m_device = device; }
    Ui::CameraChooser *form() const { return m_ui.get(); }

    void updateTable();

protected:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_twTable_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_sbWidth_valueChanged(int arg1);
    void on_sbHeight_valueChanged(int arg1);

private:
    std::unique_ptr<Ui::CameraChooser> m_ui;
    LaserDevice *m_device = nullptr; // not owned
    bool m_shown = false;
};
