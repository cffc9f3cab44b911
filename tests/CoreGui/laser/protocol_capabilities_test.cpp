/*
 * Checks the yes-or-no capability answers of machine types against a table written out by hand.
 * questions() fixes the columns as pairs of a printable name and a member-function pointer, and
 * rows() gives a type name with a string of one character per column. The test creates a protocol
 * from the type name, then walks string and columns by the same index. Position alone ties the two
 * tables together, so reordering one means reordering the other.
 */
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

// What every registered machine type answers to the questions the device
// settings, the layer editor, the Move panel and the framing ask, as the
// machines' own descriptions give them; written out by hand per type.

namespace {

// The questions, in the column order of the rows below.
const std::vector<std::pair<const char *, bool (Protocol::*)() const>> &questions()
{
    // A column has to be a const member of Protocol that takes no arguments and returns bool.
    // Called through such a pointer, a virtual member still runs the most derived override, so one
    // table serves the different machines. A question put in the middle shifts the meaning of the
    // characters after it.
    static const std::vector<std::pair<const char *, bool (Protocol::*)() const>> q{
        {"isGCodeDialect", &Protocol::isGCodeDialect},
        {"isGrblController", &Protocol::isGrblController},
        {"isCustomGCode", &Protocol::isCustomGCode},
        {"supportsReadSimParams", &Protocol::supportsReadSimParams},
        {"supportsDTR", &Protocol::supportsDTR},
        {"supportsBaudRate", &Protocol::supportsBaudRate},
        {"supportsGCodeClustering", &Protocol::supportsGCodeClustering},
        {"supportsUserOrigin", &Protocol::supportsUserOrigin},
        {"supportsUserFinish", &Protocol::supportsUserFinish},
        {"supportsBoundsCheck", &Protocol::supportsBoundsCheck},
        {"supportsFrameBoundsCheck", &Protocol::supportsFrameBoundsCheck},
        {"hasZAxis", &Protocol::hasZAxis},
        {"defaultRelativeZ", &Protocol::defaultRelativeZ},
        {"supportsNegativeZ", &Protocol::supportsNegativeZ},
        {"supportsFastWhitespaceScan", &Protocol::supportsFastWhitespaceScan},
        {"supportsRapidOverscan", &Protocol::supportsRapidOverscan},
        {"supportsFastPausing", &Protocol::supportsFastPausing},
        {"supportsJobStartDelay", &Protocol::supportsJobStartDelay},
        {"supportsJobEndDelay", &Protocol::supportsJobEndDelay},
        {"supportsNetworkTimeout", &Protocol::supportsNetworkTimeout},
        {"supportsSValueScale", &Protocol::supportsSValueScale},
        {"supportsToolIndex", &Protocol::supportsToolIndex},
        {"supportsM3Option", &Protocol::supportsM3Option},
        {"supportsInlinePower", &Protocol::supportsInlinePower},
        {"supportsFire", &Protocol::supportsFire},
        {"supportsAirAssistChoice", &Protocol::supportsAirAssistChoice},
        {"supportsContinuousFrame", &Protocol::supportsContinuousFrame},
        {"supportsControllerFiles", &Protocol::supportsControllerFiles},
        {"supportsZFocusOffset", &Protocol::supportsZFocusOffset},
        {"supportsGrblJog", &Protocol::supportsGrblJog},
        {"supportsAxisCalibration", &Protocol::supportsAxisCalibration},
        {"supportsOverscan", &Protocol::supportsOverscan},
        {"supportsStartPause", &Protocol::supportsStartPause},
        {"supportsCutThrough", &Protocol::supportsCutThrough},
        {"supportsConstantPower", &Protocol::supportsConstantPower},
        {"supportsFrequencyOverride", &Protocol::supportsFrequencyOverride},
        {"supportsDefaultSpeed", &Protocol::supportsDefaultSpeed},
        {"supportsDefaultPower", &Protocol::supportsDefaultPower},
        {"supportsDotMode", &Protocol::supportsDotMode},
        {"supportsPPI", &Protocol::supportsPPI},
        {"supportsAutoAirAssist", &Protocol::supportsAutoAirAssist},
        {"supportsAirAssistPower", &Protocol::supportsAirAssistPower},
        {"supportsJogA", &Protocol::supportsJogA},
        {"supportsMinPower", &Protocol::supportsMinPower},
    };
    return q;
}

// One row per registered device type: 1 yes, 0 no, - an answer that
// follows the device's own profile or controller and is not pinned here.
const std::vector<std::pair<const char *, const char *>> &rows()
{
    // Read a string by its index: in the Custom GCode row index 0 is 1, so isGCodeDialect must be
    // true, index 1 is -, so isGrblController is skipped, and index 2 is 1, so isCustomGCode must
    // be true.
    static const std::vector<std::pair<const char *, const char *>> r{
        {"CanCam", "10001101100111111000100000100001100000000010"},
        {"GRBL", "11011111100111111000100011100111111000000010"},
        {"GRBL-M3 (1.1e or earlier)", "11011101100111111000100011100011111000000010"},
        {"GRBL-LPC", "11011001100111111000100011100111111000000010"},
        {"Gerbil-STM", "11010001100111111000100011100111111000000010"},
        {"Marlin", "10001101100111101000111111100001100000000010"},
        {"LinuxCNC", "10001101100111101000100011100001100000000010"},
        {"SnapMaker", "10001101100111101000101111100001100000000010"},
        {"Smoothieware", "10000011100111110000000010100001110000000010"},
        {"Custom GCode", "1-1011011001111110001000-0000-011--000000010"},
        {"Faelite 1 A3", "11011101100111111000100011100011111000000010"},
        {"Faelite 1 A4", "11011101100111111000100011100011111000000010"},
        {"Faelite 2 / Core", "10011011100111110000000000100001100000000110"},
        {"Faelite Pro", "10011011100111111000000000110001100000000110"},
        {"Orvix", "11011001100111111000100011101011111000000010"},
        {"FabKit", "10001001100111110000000000100001100000000010"},
        {"xTool", "10001001100111111000000010000001101000000000"},
        {"Tessaly 2", "10001001100101111000000000110001100000000010"},
        {"Ruida", "00010000011110001111000000110010110111100011"},
        {"TopWisdom", "0001000-010001001000000000110010000000001011"},
        {"Trocen-AWC", "0001000-010001001001000000110010010000010001"},
        {"JCZFiber", "00010001000001001000000000000000000100000000"},
        {"TVKFiber", "00010001000001001000000000000000000100000000"},
    };
    return r;
}

} // namespace

// Goes by the rows and not by the registry, so a newly registered type is covered once it has a
// row.
TEST(ProtocolCapabilities, EveryRegisteredTypeAnswersAsItsMachineDoes)
{
    const auto &q = questions();
    for (const auto &[type, answers] : rows()) {
        SCOPED_TRACE(type);
        // The index loop relies on this length. A shorter string would be read past its end, and a
        // character lost in the middle would pair the rest with the wrong questions.
        ASSERT_EQ(std::strlen(answers), q.size());
        // Looked up first, so an unregistered name is told apart from a registered type whose
        // protocol cannot be created.
        ASSERT_NE(ProtocolDescriptor::findByName(QString::fromUtf8(type)), nullptr);
        // The caller owns the result. No device or connection is set on it, so the answers are
        // those of a fresh protocol.
        std::unique_ptr<Protocol> protocol(ProtocolDescriptor::createProtocol(QString::fromUtf8(type)));
        ASSERT_NE(protocol, nullptr);
        for (size_t i = 0; i < q.size(); ++i) {
            if (answers[i] == '-')
                continue;
            // The outer parentheses are needed because a call binds tighter than ->*. A character
            // other than 1 or - expects false. EXPECT lets the loop go on, so one run reports the
            // differing answers of a type together.
            EXPECT_EQ((protocol.get()->*q[i].second)(), answers[i] == '1') << q[i].first;
        }
    }
}
