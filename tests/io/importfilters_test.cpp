// The saved-name suffix rule the save dialogs share.

#include "io/importfilters.h"

#include <gtest/gtest.h>

// A suffix already present wins, even one the filter does not list. Otherwise the first pattern in
// the parentheses supplies it, with its case kept, and a trailing dot is not doubled. A bare * or
// an unclosed parenthesis changes nothing.
TEST(ImportFilters, FilterSuffixCompletesOnlyANameWithoutOne)
{
    struct Case
    {
        const char *path, *suffix, *filter, *wantPath, *wantSuffix;
    };
    const Case cases[] = {
        {"/w/drawing", "", "SVG Files (*.svg)", "/w/drawing.svg", "svg"},
        {"/w/drawing.", "", "SVG Files (*.svg)", "/w/drawing.svg", "svg"},
        {"/w/job", "", "G-code (*.gc *.nc)", "/w/job.gc", "gc"},
        {"/w/job.", "", "Project (*.vtrn2)", "/w/job.vtrn2", "vtrn2"},
        {"/w/job.nc", "nc", "G-code (*.gc)", "/w/job.nc", "nc"},
        {"/w/job", "", "All files (*)", "/w/job", ""},
        {"/w/job", "", "Broken (*.gc", "/w/job", ""},
        {"/w/job", "", "Upper (*.SVG)", "/w/job.SVG", "SVG"},
    };
    for (const Case &c : cases) {
        // Path and suffix are both rewritten in place, so each case works on fresh copies.
        QString path = c.path;
        QString suffix = c.suffix;
        applyFilterSuffix(path, suffix, c.filter);
        EXPECT_EQ(path, c.wantPath) << c.filter;
        EXPECT_EQ(suffix, c.wantSuffix) << c.filter;
    }
}
