#include "app/core/versioncompare.h"

#include <gtest/gtest.h>

TEST(VersionCompare, ThreePartsByNumber)
{
    const struct
    {
        const char *a;
        const char *b;
        int result;
    } rows[] = {
        {"1.10.0", "1.9.9", 1},  // by number, not by text
        {"1.9.9", "1.10.0", -1},
        {"2.0.1", "2.0.1", 0},
        {"1.2", "1.2.0", -2},    // not three parts
        {"1.2.0.0", "1.2.0", -2},
        {"1.2", "1.2", 0},       // equal texts are equal before anything else
        {"1.x.3", "1.0.3", 0},   // a part that is no number counts as 0
        {"1..3", "1.0.3", 0},    // an empty part too
        {"1.0.4", "1.0.3", 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        EXPECT_EQ(compareDottedVersions(QString::fromLatin1(r.a), QString::fromLatin1(r.b)), r.result);
    }
}
