/*
 * Feeds small XML sections to the project file's section readers and checks the fields they fill,
 * then runs the matching writers and compares the text they give. A reader gets a stream that
 * already stands on the section's start element; a writer gets a stream with an element open for
 * its keys. The job origin settings also pass through the preferences in the global application
 * state, so the test for them installs its own for as long as it runs. The round trips compare
 * whole structs with their equality operators.
 */
#include "model/document/projectfile.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/variabletext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

// Positions a reader on the section element of `xml`.
struct SectionReader
{
    // Steps over the start of the document onto the root element, which is where a section reader
    // expects the stream to stand.
    explicit SectionReader(const QString &xml) : reader(xml) { reader.readNextStartElement(); }
    QXmlStreamReader reader;
};

// Runs write inside an element S and returns the text. No XML declaration is written, so the
// result begins with the S tag and can be compared from its first character. What write returns is
// dropped here.
template<typename Write>
QString sectionText(Write write)
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("S"));
    write(w);
    w.writeEndElement();
    return out;
}

// The destructor sets the pointer to null and not to what it was before, so two of these must not
// be nested. It also runs when a fatal assertion leaves the test early.
struct PrefsScope
{
    PrefsScope() { appState().prefs = &prefs; }
    ~PrefsScope() { appState().prefs = nullptr; }
    AppPrefs prefs;
};

} // namespace

TEST(ProjectSections, KeyValueRules)
{
    OptimizeSettings s;
    // The second root element after the section would be a stream error, so a reader that ran past
    // its own end tag would fail the position checks at the end.
    SectionReader r(QStringLiteral(
        "<UIPrefs>"
        "<Optimize_InnerToOuter Value=\"true\"/>"
        "<Optimize_ByDirection Value=\"2\"/>"
        "<Optimize_ByLayer value=\"5\"/>"
        "<Optimize_ByGroup Other=\"1\" Value=\"7\"/>"
        "<Unknown><Optimize_ByPriority Value=\"9\"/></Unknown>"
        "<Optimize_WhichDirection Value=\"3\"><Child/></Optimize_WhichDirection>"
        "<Optimize_OverlapDist Value=\"0.25\"/>"
        "</UIPrefs><After/>"));
    EXPECT_TRUE(readOptimizePrefs(s, r.reader));
    EXPECT_FALSE(s.innerToOuter);  // words do not parse
    EXPECT_TRUE(s.byDirection);    // any non-zero integer
    EXPECT_EQ(s.byLayer, 0);       // attribute must be exactly "Value"
    EXPECT_EQ(s.byGroup, 0);       // and the first one
    EXPECT_EQ(s.byPriority, 0);    // unknown element skipped whole
    // The child inside this element is skipped, and the key after it is still found: the reader
    // gets back to the level of the section.
    EXPECT_EQ(s.whichDirection, 3);
    EXPECT_FLOAT_EQ(s.overlapDist, 0.25f);
    EXPECT_TRUE(r.reader.isEndElement());
    EXPECT_EQ(r.reader.name(), QStringLiteral("UIPrefs"));
}

TEST(ProjectSections, JobOriginKeysFollowTheSwitches)
{
    PrefsScope scope;
    OptimizeSettings s;
    s.cutSelected = true;
    s.cutOrigin = 4;
    // The setting holds 4, but with the switches at their defaults the key is left out; -1 is
    // indexOf's "not found".
    EXPECT_EQ(sectionText([&](QXmlStreamWriter &w) { writeOptimizePrefs(s, w); }).indexOf("CutOrigin"), -1);
    scope.prefs.saveSelectionPrefsToProject = true;
    scope.prefs.saveJobOriginPrefsToProject = true;
    const QString text = sectionText([&](QXmlStreamWriter &w) { writeOptimizePrefs(s, w); });
    // Fixes the order of the keys: selection first, then the job origin, then the ordinary ones.
    // The prefix ends inside a name, so the value of that key plays no part.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<S><Optimize_CutSelected Value=\"1\"/><Optimize_UseSelectedOrigin Value=\"0\"/>"
        "<CutOrigin Value=\"4\"/><AlignH Value=\"0\"/><AlignV Value=\"0\"/><Optimize_ByLayer")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("<Optimize_OverlapDist Value=\"0\"/></S>")));

    // An unusable AlignH still sets the anchor, to 0, here and in the prefs.
    scope.prefs.setAlignH(2);
    OptimizeSettings in;
    // Settings start at 1 and preferences at 2, so the 0 made from "x" can be seen to arrive in
    // both.
    in.alignH = 1;
    SectionReader r(QStringLiteral("<UIPrefs><AlignH Value=\"x\"/><CutOrigin Value=\"3\"/></UIPrefs>"));
    readOptimizePrefs(in, r.reader);
    EXPECT_EQ(in.alignH, 0);
    EXPECT_EQ(scope.prefs.alignH(), 0);
    EXPECT_EQ(scope.prefs.cutOrigin(), 3);
}

// The distance word is looked for inside the value, with its case. MANUAL_Y_LENGTH holds two known
// words and gives 1, so the Y_LENGTH match wins over MANUAL, which alone gives 2.
TEST(ProjectSections, FeederDistanceWords)
{
    struct Case { const char *text; int expected; bool ok; };
    const Case cases[] = {
        {"JOB_HEIGHT", 0, true},
        {"xxJOB_HEIGHTyy", 0, true},
        {"MANUAL_Y_LENGTH", 1, true},
        {"MANUAL", 2, true},
        {"job_height", 2, false},
    };
    for (const Case &c : cases) {
        FeederSettings s;
        SectionReader r(QStringLiteral("<AutoFeedPrefs><Feeder_DistanceType Value=\"%1\"/>"
                                       "<Feeder_RepeatCount Value=\"4\"/></AutoFeedPrefs>")
                            .arg(QLatin1String(c.text)));
        EXPECT_EQ(readFeederPrefs(s, r.reader), c.ok) << c.text;
        EXPECT_EQ(s.distanceType, c.expected) << c.text;
        // After an unusable word the remaining keys keep their values.
        EXPECT_EQ(s.repeatCount, c.ok ? 4 : 1) << c.text;
        // A refused word still leaves the stream at the section's end, so a caller can go on with
        // the next section.
        EXPECT_TRUE(r.reader.isEndElement());
    }
    FeederSettings s;
    s.distanceType = 1;
    // Written with six significant digits: 12.3456789 becomes 12.3457.
    s.manualDistance = 12.3456789f;
    EXPECT_EQ(sectionText([&](QXmlStreamWriter &w) { writeFeederPrefs(s, w); }),
              QStringLiteral("<S><Feeder_Enable Value=\"0\"/><Feeder_FeedFirst Value=\"0\"/>"
                             "<Feeder_FeedPause Value=\"0\"/><Feeder_FeedDelay Value=\"0\"/>"
                             "<Feeder_DistanceType Value=\"Y_LENGTH\"/>"
                             "<Feeder_ManualDistance Value=\"12.3457\"/>"
                             "<Feeder_DistanceAdjust Value=\"0\"/><Feeder_RepeatCount Value=\"1\"/></S>"));
    s.distanceType = 5;
    // Type 5 has no word, so writing stops before the manual distance. A bare writer is used
    // because the helper would drop the returned false.
    QString out;
    QXmlStreamWriter w(&out);
    EXPECT_FALSE(writeFeederPrefs(s, w));
    EXPECT_EQ(out.indexOf("Feeder_ManualDistance"), -1);
}

// Each config is changed from its defaults, written, read into a fresh object and compared whole.
// A field lost on the way is noticed only if its value here differs from the default.
TEST(ProjectSections, RotaryRoundTripsAndGalvoOrder)
{
    GalvoRotaryConfig g;
    g.enabled = true;
    g.splitOverlap = 0.25f;
    g.axis = 2;
    g.homeTimeout = 33;
    const QString text = sectionText([&](QXmlStreamWriter &w) { writeGalvoRotaryConfig(g, w); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("<S><Enabled Value=\"1\"/><diameter Value=\"50\"/>")));
    EXPECT_LT(text.indexOf("outputCenter"), text.indexOf("<axis"));
    GalvoRotaryConfig back;
    QXmlStreamReader r(text);
    r.readNextStartElement();
    readGalvoRotaryConfig(back, r);
    EXPECT_EQ(back, g);
    EXPECT_EQ(GalvoRotaryConfig{}.splitOverlap, 0.1f);

    GantryRotaryConfig t;
    t.isChuck = false;
    t.objectDiameter = 80.5f;
    QXmlStreamReader r2(sectionText([&](QXmlStreamWriter &w) { writeGantryRotaryConfig(t, w); }));
    r2.readNextStartElement();
    GantryRotaryConfig tb;
    readGantryRotaryConfig(tb, r2);
    EXPECT_EQ(tb, t);

    CylinderCorrectionSettings c;
    c.focus = 90.0f;
    QXmlStreamReader r3(sectionText([&](QXmlStreamWriter &w) { writeCylinderCorrection(c, w); }));
    r3.readNextStartElement();
    CylinderCorrectionSettings cb;
    readCylinderCorrection(cb, r3);
    EXPECT_EQ(cb, c);
}

TEST(ProjectSections, VariableTextSection)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    {
        // The inner scope closes the file, which flushes it, before the reader opens it by name.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a,b\nc,d\ne,f\n");
    }
    // One object goes through all the reads below, so each starts from what the one before left.
    VariableText v;
    v.filename = QStringLiteral("keep.csv");
    SectionReader noFile(QStringLiteral("<VariableText><Start Value=\"3\"/><Current Value=\"7\"/>"
                                        "<AutoAdvance Value=\"1\"/></VariableText>"));
    EXPECT_TRUE(readVariableText(v, noFile.reader));
    EXPECT_EQ(v.start, 3);
    EXPECT_EQ(v.current, 7);
    EXPECT_TRUE(v.autoAdvance);
    EXPECT_EQ(v.filename, QStringLiteral("keep.csv"));

    // A file name re-reads the CSV and resets the counters from it.
    SectionReader withFile(QStringLiteral("<VariableText><Current Value=\"2\"/><Filename Value=\"%1\"/>"
                                          "</VariableText>").arg(csv));
    EXPECT_TRUE(readVariableText(v, withFile.reader));
    // Three lines give rows 0 to 2, so end is 2. Current stood before the file name in the
    // section, and its 2 is overwritten with 0 by the file's own start.
    EXPECT_EQ(v.rows.size(), 3);
    EXPECT_EQ(v.current, 0);
    EXPECT_EQ(v.end, 2);
    EXPECT_TRUE(v.autoAdvance);

    EXPECT_EQ(sectionText([&](QXmlStreamWriter &w) { writeVariableText(v, w); }),
              QStringLiteral("<S><Start Value=\"0\"/><End Value=\"2\"/><Current Value=\"0\"/>"
                             "<Increment Value=\"1\"/><AutoAdvance Value=\"1\"/><Filename Value=\"%1\"/></S>")
                  .arg(csv));

    SectionReader missing(QStringLiteral("<VariableText><Filename Value=\"%1\"/></VariableText>")
                              .arg(dir.filePath(QStringLiteral("gone/none.csv"))));
    EXPECT_FALSE(readVariableText(v, missing.reader));
    EXPECT_EQ(v.rows.size(), 3); // old rows kept
}
