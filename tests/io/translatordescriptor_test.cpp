/*
 * Pins down how file formats map to translator classes, by name, extension and import or export
 * mode. One test walks the linked list of descriptors from its first entry and calls the factory
 * of each. The others go through the static look-ups, which search by extension or build the lists
 * for file dialogs. Classes are compared by their type_info names, so a format handed to the wrong
 * translator shows up even where several formats share one class. The last test calls a translator
 * directly, without the registry.
 */
#include "io/translatordescriptor.h"

#include "io/ai/aitranslator.h"
#include "io/dxf/dxftranslator.h"
#include "io/jobfiles/gcodetranslator.h"
#include "io/jobfiles/hpgltranslator.h"
#include "io/jobfiles/rdtranslator.h"
#include "io/jobfiles/scprotranslator.h"
#include "io/svgtranslator.h"
#include "io/vtrntranslator.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// Which translator class a factory made, "" for none.
std::string madeBy(const QString &extension, int mode)
{
    // The caller owns what createFor returns, so the unique_ptr deletes it after its type is read.
    // The null test must come first: typeid on a dereferenced null pointer throws std::bad_typeid.
    std::unique_ptr<Translator> t(TranslatorDescriptor::createFor(extension, mode));
    return t ? typeid(*t).name() : "";
}

// Gives the same type_info text as madeBy. That text differs between compilers, so expected values
// are computed here and not written out as strings.
template <typename T>
std::string cls()
{
    return typeid(T).name();
}

} // namespace

TEST(TranslatorRegistry, IteratesTheTenFormatsInOrder)
{
    struct Row { const char *name; QStringList ext; bool imp, exp; std::string made; };
    const Row rows[] = {
        {"Illustrator", {"ai"}, true, true, cls<AITranslator>()},
        {"PDF", {"pdf"}, true, false, cls<AITranslator>()},
        {"SignCut", {"sc"}, true, false, cls<AITranslator>()},
        {"AutoCAD DXF", {"dxf"}, true, true, cls<DXFTranslator>()},
        {"GCode File", {"gc", "gcode", "nc"}, true, false, cls<GCodeTranslator>()},
        {"HPGL Plot", {"hpgl", "plt"}, true, false, cls<HPGLTranslator>()},
        {"Ruida UFile", {"rd"}, true, false, cls<RDTranslator>()},
        {"SignCut Pro", {"scpro2"}, true, false, cls<SCProTranslator>()},
        {"SVG", {"svg"}, true, true, cls<SVGTranslator>()},
        {"VTRN", {"vtrn", "vtrn2", "qvra"}, true, false, cls<VTRNTranslator>()},
    };
    // The count is asserted before the walk, so an added or removed format fails here first, with
    // a plain number.
    const MinList &reg = TranslatorDescriptor::registry();
    EXPECT_FALSE(reg.ownsItems);
    ASSERT_EQ(reg.count, 10);

    const TranslatorDescriptor *d = TranslatorDescriptor::first();
    // d moves one step per row, so position counts as well as content. The null assertion stops a
    // short list before d is dereferenced, and after the last row d must be null, which catches a
    // surplus entry.
    for (const Row &r : rows) {
        ASSERT_NE(d, nullptr) << r.name;
        EXPECT_EQ(d->name, r.name);
        EXPECT_EQ(d->extensions, r.ext) << r.name;
        EXPECT_EQ(d->importable, r.imp) << r.name;
        EXPECT_EQ(d->exportable, r.exp) << r.name;
        ASSERT_NE(d->factory, nullptr);
        // The factory returns a new object that the test has to delete. typeid on the dereferenced
        // pointer gives the dynamic class, not Translator.
        std::unique_ptr<Translator> t(d->factory());
        EXPECT_EQ(typeid(*t).name(), r.made) << r.name;
        d = d->nextDescriptor();
    }
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(static_cast<const MinNode *>(reg.tail)->next, nullptr);
}

TEST(TranslatorRegistry, CreateForMatchesExtensionAndMode)
{
    using TD = TranslatorDescriptor;
    struct Case { const char *ext; int mode; std::string made; };
    // Extensions match without regard to case, but a leading dot is not stripped, so ".svg" finds
    // nothing. A known extension still gives null when its format lacks the requested direction,
    // as with "pdf" for export, or when the mode is neither Import nor Export, as with 2 and -1.
    const Case cases[] = {
        {"PDF", TD::Import, cls<AITranslator>()},
        {"pdf", TD::Import, cls<AITranslator>()},
        {"Pdf", TD::Import, cls<AITranslator>()},
        {"sc", TD::Import, cls<AITranslator>()},
        {"ai", TD::Import, cls<AITranslator>()},
        {"ai", TD::Export, cls<AITranslator>()},
        {"svg", TD::Export, cls<SVGTranslator>()},
        {"SVG", TD::Export, cls<SVGTranslator>()},
        {"DXF", TD::Export, cls<DXFTranslator>()},
        {"NC", TD::Import, cls<GCodeTranslator>()},
        {"plt", TD::Import, cls<HPGLTranslator>()},
        {"scpro2", TD::Import, cls<SCProTranslator>()},
        {"qvra", TD::Import, cls<VTRNTranslator>()},
        {"pdf", TD::Export, ""},
        {"rd", TD::Export, ""},
        {"vtrn", TD::Export, ""},
        {"svg", 2, ""},
        {"svg", -1, ""},
        {"txt", TD::Import, ""},
        {"", TD::Import, ""},
        {"png", TD::Import, ""}, // images are not translators
        {".svg", TD::Import, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(madeBy(c.ext, c.mode), c.made) << c.ext << " mode " << c.mode;
}

TEST(TranslatorRegistry, CanImportAndImageNames)
{
    struct Case { const char *arg; bool canImport; bool image; };
    // canImport also accepts images, though createFor gives no translator for "png". The two kinds
    // of name are treated differently: "photo.JPG" passes as an image by its suffix, while
    // "drawing.svg" fails because translator extensions are compared with the whole argument.
    const Case cases[] = {
        {"vtrn2", true, false},
        {"PNG", true, true},
        {"txt", false, false},
        {"drawing.svg", false, false}, // the registry test takes the whole argument
        {"photo.JPG", true, true},
        {"tga", true, true},
        {"/home/u/pics.jpg/readme", false, false}, // the only dot is in a folder
        {"GCODE", true, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TranslatorDescriptor::canImport(c.arg), c.canImport) << c.arg;
        EXPECT_EQ(isImageFileName(c.arg), c.image) << c.arg;
    }
    EXPECT_EQ(imageFileExtensions(),
              (QStringList{"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "tga", "webp"}));
}

TEST(TranslatorRegistry, DialogFilters)
{
    // Wildcards follow registry order, then the order of extensions within a format. Image
    // extensions are not among them.
    const QStringList wildcards = TranslatorDescriptor::importWildcards();
    EXPECT_EQ(wildcards,
              (QStringList{"*.ai", "*.pdf", "*.sc", "*.dxf", "*.gc", "*.gcode", "*.nc", "*.hpgl",
                           "*.plt", "*.rd", "*.scpro2", "*.svg", "*.vtrn", "*.vtrn2", "*.qvra"}));
    EXPECT_EQ(TranslatorDescriptor::exportFilters(),
              (QStringList{"Illustrator Files (*.ai)", "AutoCAD DXF Files (*.dxf)",
                           "SVG Files (*.svg)"}));
}

TEST(TranslatorPlaceholders, BaseAnswers)
{
    // Made through the class's own create(), so this holds whatever the registry contains. sizeof
    // counts the terminating zero, so importFile is given 10 bytes for 9 characters.
    std::unique_ptr<Translator> t(HPGLTranslator::create());
    EXPECT_EQ(t->name(), "HPGL");
    const char bytes[] = "IN;PU0,0;";
    EXPECT_EQ(t->importFile(bytes, sizeof bytes), nullptr);
    QList<Shape *> none;
    EXPECT_FALSE(t->exportFile(none, nullptr));
}
