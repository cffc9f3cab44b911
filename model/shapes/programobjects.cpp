// Program-wide model objects that exist before the entry and live until
// static destruction, built here in this order (and so destroyed in reverse).

#include "model/shapes/barcodetype.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/shxfontlibrary.h"
#include "model/shapes/variabletext.h"

VariableText &variableText()
{
    static VariableText instance;
    return instance;
}

QMap<int, BarcodeType> &barcodeTypes()
{
    static QMap<int, BarcodeType> instance = [] {
        QMap<int, BarcodeType> types;
        buildBarcodeTypes(types);
        return types;
    }();
    return instance;
}

FontRegistry &fontRegistry()
{
    static FontRegistry instance;
    return instance;
}

ShxFontLibrary &shxFontLibrary()
{
    static ShxFontLibrary instance;
    return instance;
}

namespace {

// None of them is created lazily: their first reader may run on any path.
[[maybe_unused]] const bool programObjectsBuilt =
    (variableText(), barcodeTypes(), fontRegistry(), shxFontLibrary(), true);

} // namespace
