// One fuzzed import and the checks on its result.

#include "fuzzimport.h"

#include "app/core/appstate.h"
#include "app/program/startup.h"
#include "io/importlimits.h"
#include "io/translator.h"
#include "io/translatoralert.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/document/projectfile_shapes_read.h"
#include "model/shapes/shape.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void checkTree(Shape *root)
{
    if (shapeTreeDepth(root) > ImportLimits::MaxGroupDepth)
        fail("returned group tree deeper than the limit");
    if (!shapeTreeBoundsFinite(root))
        fail("a returned shape has bounds that are not finite");
}

} // namespace

// Qt frees its per-thread font cache only after the thread storage that
// holds it is gone, so at exit it always looks leaked once a text was
// measured. libFuzzer's leak check after each input, which sees the cache
// still held, stays on; only the check at exit is left out.
extern "C" const char *__lsan_default_options()
{
    return "leak_check_at_exit=0";
}

void fuzzInitialize()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    installLayerServices();
    installShapeReadHooks();
    // Fonts need the application object; it lives for the whole run.
    static QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    static AppPrefs prefs;
    appState().prefs = &prefs;
    setTranslatorAlertHook([](const QString &, const QString &) {});
}

void fuzzImport(const char *extension, const uint8_t *data, size_t size)
{
    std::unique_ptr<Translator> t(
        TranslatorDescriptor::createFor(QString::fromLatin1(extension), TranslatorDescriptor::Import));
    if (!t)
        fail("no importer for the extension");
    std::unique_ptr<Shape> result(t->importFile(reinterpret_cast<const char *>(data), qint64(size)));
    if (result)
        checkTree(result.get());
}
