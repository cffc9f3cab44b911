// Ruida job files written by the program's own encoder come back through the
// importer as the job's paths, for every start-from mode and several
// scramble values.

#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/ruidamodel.h"
#include "io/jobfiles/rdtranslator.h"
#include "tests/CoreGui/laser/dsp/dspplanfixture.h"
#include "tests/io/jobfiles/jobfiletestsupport.h"

#include <QColor>

#include <string>

namespace {

// Uses JobFileTest for the layer lists that both the expected indexes and the importer's colour
// matching rely on.
class RdRoundTrip : public JobFileTest
{
protected:
    // Turns the plan into the bytes of a job file, scrambled with the given value. A new encoder
    // for each call keeps one combination from affecting the next.
    static QByteArray encode(DspPlan &p, uint8_t value)
    {
        Protocol_Ruida ruida;
        ruida.model = RDC644XG;
        ruida.setScrambleValue(value);
        QByteArray out;
        EXPECT_TRUE(ruida.GenerateCuts(p.plan, p.options, out, true));
        return out;
    }

    std::unique_ptr<Shape> import(const QByteArray &file)
    {
        RDTranslator t;
        return std::unique_ptr<Shape>(t.importFile(file.constData(), file.size()));
    }
};

} // namespace

TEST_F(RdRoundTrip, EncodedJobsReimportAsTheirPathsOnTheNearestLayers)
{
    // Each mode is combined with five scramble values, 20 files in all. The coordinates expected
    // below are the same for each, so the start mode must not shift the imported paths.
    const StartFromMode modes[] = {StartFromMode::CurrentPosition, StartFromMode::UserOrigin,
                                   StartFromMode::AbsoluteCoords, StartFromMode::ControllerSetting};
    const QList<Segment> square{{10, 20, 15, 20}, {15, 20, 15, 25}, {15, 25, 10, 25}, {10, 25, 10, 20}};
    const QList<Segment> line{{40, 30, 52.5f, 30}, {52.5f, 30, 52.5f, 41}};
    for (const StartFromMode mode : modes) {
        for (const uint8_t value : {0x00, 0x38, 0x88, 0xC6, 0xFF}) {
            DspPlan p;
            p.options.startFromMode = mode;
            // The palette's blue and red entries.
            CutSetting *blue = p.addLayer(0, QColor(0, 0, 255));
            CutSetting *red = p.addLayer(1, QColor(255, 0, 0));
            p.addSquare(blue, 10, 20, 5);
            p.addPath(red, {{40, 30}, {52.5, 30}, {52.5, 41}}, false);
            const std::string what = "mode " + std::to_string(int(mode)) + " / value " + std::to_string(value);

            const QByteArray file = encode(p, value);
            // The value is recovered from the bytes alone, as import() is not told which one was
            // used.
            EXPECT_EQ(RDTranslator::fileScrambleValue(reinterpret_cast<const uint8_t *>(file.constData()), file.size()), value) << what;
            const std::unique_ptr<Shape> g = import(file);
            ASSERT_TRUE(g) << what;
            const QList<Shape *> paths = children(g.get());
            ASSERT_EQ(paths.size(), 2) << what;
            // Ruida coordinates are whole micrometres, so the tolerance of 0.001 mm allows for one
            // unit of rounding.
            expectSegments(segments(paths[0]->toPath()), square, what.c_str(), 1e-3f);
            expectSegments(segments(paths[1]->toPath()), line, what.c_str(), 1e-3f);
            // The plan's layers 0 and 1 come back as 1 and 2, because the importer goes by colour
            // and not by the layer number in the file.
            EXPECT_EQ(layerIndex(paths[0]), 1) << what;
            EXPECT_EQ(layerIndex(paths[1]), 2) << what;
        }
    }
}
