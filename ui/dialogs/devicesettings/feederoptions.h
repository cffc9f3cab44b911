#pragma once

// The auto-feed table of machines whose controller drives a feed axis:
// whether and how far the material is fed around each job. Loaded on the
// first show, stored on OK into the device and the open document's copy.

#include <QDialog>

#include <memory>

class LaserDevice;
class Protocol;

namespace Ui {
class FeederOptions;
}

class FeederOptions : public QDialog
{
    Q_OBJECT
public:
    // Either may be null; what needs one then does nothing.
    FeederOptions(QWidget *parent, Protocol *protocol, LaserDevice *device);
    ~FeederOptions() override;

    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }
    Ui::FeederOptions *form() const { return ui.get(); }

    void loadFromDevice();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_cbEnableFeeding_stateChanged(int state);
    void on_cbDistanceType_currentIndexChanged(int index);
    void on_FeederOptions_accepted();

private:
    void applyEnabling(bool enabled);

    std::unique_ptr<Ui::FeederOptions> ui;
    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
    bool m_firstShow = true;
};
