#pragma once

// The G-code import: a laser job read back as the lines and arcs it burns,
// one path on palette layer 0.

#include "io/importlimits.h"
#include "io/translator.h"

#include <cstdint>

class PathShape;

class GCodeTranslator : public Translator
{
public:
    QString name() const override;
    static Translator *create();

    // One path of every G1, G2 and G3 move made with the laser on and power
    // above zero, or null when nothing burns (or a limit was crossed).
    Shape *importFile(const char *data, qint64 length) override;

    // Up to this many colon-separated S values on one line.
    static constexpr int MaxPowerValues = 16;

private:
    struct Words;

    void readLine(const char *text, qint64 length);
    void readWords(const char *text, qint64 length, Words &words);
    void searchHeader(const char *text, qint64 length);
    void applyMove(const Words &words);
    // G2/G3 in the XY plane from the current position to (nx, ny); false when
    // the words describe no arc (the move is then ignored).
    bool applyArc(const Words &words, double nx, double ny);
    void addSegment(float ax, float ay, float bx, float by);
    // The arc from (fx, fy) to (tx, ty) about the centre, starting at angle
    // a0 and turning by the signed sweep (radians).
    void addArcSegment(double fx, double fy, double tx, double ty, double cx, double cy,
                       double radius, double a0, double sweep);
    // Calls draw(first, end) for every run of parts [first, end) that burns:
    // the whole move (one part) at the line's power, or the parts of a
    // multi-value power word; the last part's power stays for later lines.
    template <class Draw>
    void forEachBurningRun(const Words &words, Draw draw);
    PathShape *ensurePath();

    uint8_t m_motion = 0;
    int m_plane = 17; // G17 XY, G18 XZ, G19 YZ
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
