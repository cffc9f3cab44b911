#pragma once

// The Orvix: GRBL with a Z probe that finds the material and sets the focus
// from the machine's focus offset, and a board that reports what it is.

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"

class Protocol_GRBL_Orvix : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_GRBL_Orvix();
    ~Protocol_GRBL_Orvix() override;

    QString name() const override { return QStringLiteral("Orvix"); }
    bool reportsBaudRate() const override { return false; }
    bool supportsBaudRate() const override { return false; }
    bool supportsGCodeClustering() const override { return false; }
    bool offersJogCommandOption() const override { return false; }

    bool supportsZFocusOffset() const override { return true; }
    float zFocusOffsetDefault() const override { return kDefaultZFocusOffset; }
    // Takes "ZFocusOffset" from the device once it changed.
    void refreshZFocusOffset() override;
    // The probe sequence: step aside, probe fast and then slowly, declare the
    // touch height as the negative focus offset, lift to zero, step back.
    QByteArray focusCommand() const override;

    static constexpr float kDefaultZFocusOffset = 6.0f;

    // The board's "INFO:" report (query byte 0xB2): name, versions and the
    // camera numbers. True when a reply came.
    bool readDeviceInfo();
    // The board's "ADC:" readings (query byte 0xB1); four or more give new
    // temperatures. Always true.
    bool readAdcValues();
    // The camera calibration the board keeps: 17 numbers sent in one
    // console command and reported with the device information.
    bool writeCameraCalibration();
    bool readCameraCalibration();
    // Degrees Celsius of one ADC reading of the board's platinum sensors.
    static float adcTemperature(int reading);

    // What the board reported of itself (cleared before each query).
    QByteArray deviceName;
    QByteArray hardwareVersion;
    QByteArray firmwareVersion;
    QList<float> cameraValues;
    QList<int> adcValues;
    // From readings 1, 4 and 3 of the last query that gave four or more.
    float temperatures[3] = {0.0f, 0.0f, 0.0f};
};
