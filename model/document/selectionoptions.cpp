// The two job-selection switches over the open document and the preferences.

#include "model/document/selectionoptions.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"

namespace {

// Writes a switch through a pointer to member into the open document and the preferences, and
// reads it back as the OR of the two, so one pair of templates serves both options. A missing
// document or missing preferences are passed over.
template <typename Field>
void store(Field field, bool on)
{
    AppState &state = appState();
    if (state.document)
        state.document->optimizeSettings.*field = on;
    if (state.prefs)
        state.prefs->optimize.*field = on;
}

// With neither a document nor preferences the switch reads as off.
template <typename Field>
bool either(Field field)
{
    const AppState &state = appState();
    return (state.document && state.document->optimizeSettings.*field) ||
           (state.prefs && state.prefs->optimize.*field);
}

} // namespace

void setCutSelectedOption(bool on) { store(&OptimizeSettings::cutSelected, on); }
bool cutSelectedOption() { return either(&OptimizeSettings::cutSelected); }
void setUseSelectionOriginOption(bool on) { store(&OptimizeSettings::useSelectedOrigin, on); }
bool useSelectionOriginOption() { return either(&OptimizeSettings::useSelectedOrigin); }
