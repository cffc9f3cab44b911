// The file-format table: one static row per format with its extensions and
// directions, registered in the order of the file dialogs' filters.

#include "io/translatordescriptor.h"

#include "io/ai/aitranslator.h"
#include "io/dxf/dxftranslator.h"
#include "io/jobfiles/gcodetranslator.h"
#include "io/jobfiles/hpgltranslator.h"
#include "io/jobfiles/rdtranslator.h"
#include "io/jobfiles/scprotranslator.h"
#include "io/svgtranslator.h"
#include "io/vtrntranslator.h"

// The rows live beside the registry so that linking the registry always
// links its rows as well (a static library drops unreferenced objects).
MinList &TranslatorDescriptor::registry()
{
    static MinList list;
    // The entries are static objects destroyed by static destruction.
    list.ownsItems = false;
    return list;
}

namespace {

// Registration order is the order of these definitions. Illustrator, PDF and
// SignCut share one translator, which tells the content apart when reading.
TranslatorDescriptor illustratorFormat("Illustrator", {"ai"}, true, true, &AITranslator::create);
TranslatorDescriptor pdfFormat("PDF", {"pdf"}, true, false, &AITranslator::create);
TranslatorDescriptor signCutFormat("SignCut", {"sc"}, true, false, &AITranslator::create);
TranslatorDescriptor dxfFormat("AutoCAD DXF", {"dxf"}, true, true, &DXFTranslator::create);
TranslatorDescriptor gcodeFormat("GCode File", {"gc", "gcode", "nc"}, true, false,
                                 &GCodeTranslator::create);
TranslatorDescriptor hpglFormat("HPGL Plot", {"hpgl", "plt"}, true, false, &HPGLTranslator::create);
TranslatorDescriptor ruidaFormat("Ruida UFile", {"rd"}, true, false, &RDTranslator::create);
TranslatorDescriptor signCutProFormat("SignCut Pro", {"scpro2"}, true, false,
                                      &SCProTranslator::create);
TranslatorDescriptor svgFormat("SVG", {"svg"}, true, true, &SVGTranslator::create);
TranslatorDescriptor vtrnFormat("VTRN", {"vtrn", "vtrn2", "qvra"}, true, false,
                                &VTRNTranslator::create);

} // namespace
