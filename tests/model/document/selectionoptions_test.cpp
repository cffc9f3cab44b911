// The job-selection switches: stored in the open document and in the
// preferences, on when either is.

#include "model/document/selectionoptions.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"

#include <gtest/gtest.h>

TEST(SelectionOptions, StoredTwiceAndOnWhenEitherIs)
{
    AppState &state = appState();
    ProjectDocument *const oldDocument = state.document;
    AppPrefs *const oldPrefs = state.prefs;
    ProjectDocument document;
    AppPrefs prefs;
    state.document = &document;
    state.prefs = &prefs;

    setCutSelectedOption(true);
    EXPECT_TRUE(document.optimizeSettings.cutSelected);
    EXPECT_TRUE(prefs.optimize.cutSelected);
    EXPECT_TRUE(cutSelectedOption());
    document.optimizeSettings.cutSelected = false;
    EXPECT_TRUE(cutSelectedOption()); // the preference alone
    setCutSelectedOption(false);
    EXPECT_FALSE(cutSelectedOption());

    EXPECT_FALSE(useSelectionOriginOption());
    setUseSelectionOriginOption(true);
    EXPECT_TRUE(document.optimizeSettings.useSelectedOrigin);
    EXPECT_TRUE(prefs.optimize.useSelectedOrigin);
    prefs.optimize.useSelectedOrigin = false;
    EXPECT_TRUE(useSelectionOriginOption()); // the document alone

    // Without a document or preferences nothing is stored and nothing is on.
    state.document = nullptr;
    state.prefs = nullptr;
    setCutSelectedOption(true);
    EXPECT_FALSE(cutSelectedOption());

    state.document = oldDocument;
    state.prefs = oldPrefs;
}
