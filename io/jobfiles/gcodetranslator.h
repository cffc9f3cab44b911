#pragma once

// The G-code import: a laser job read back as the lines it burns, one path
// on palette layer 0.

#include "io/importlimits.h"
#include "io/translator.h"

#include <cstdint>

class PathShape;

class GCodeTranslator : public Translator
{
public:
    QString name() const override;
    static Translator *create();

    // One path of every G1 move made with the laser on and power above zero,
    // or null when nothing burns (or a limit was crossed).
    Shape *importFile(const char *data, qint64 length) override;

    // Up to this many colon-separated S values on one line.
    static constexpr int MaxPowerValues = 16;

private:
    struct Words;

    void readLine(const char *text, qint64 length);
    void readWords(const char *text, qint64 length, Words &words);
    void searchHeader(const char *text, qint64 length);
    void applyMove(const Words &words);
    void addSegment(float ax, float ay, float bx, float by);

    uint8_t m_motion = 0;
    bool m_relative = false;
    bool m_millimetres = false;
    uint8_t m_laser = 0;
    float m_power = 0.0f;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    bool m_fanLaser = false;  // M106/M107 switch the laser (Marlin, LinuxCNC)
    bool m_headerDone = false;
    PathShape *m_path = nullptr;
    ImportBudget m_budget;
};
