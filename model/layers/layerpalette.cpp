// Building the palette layers (colours from palette.json, layer records, tool
// bar icons) and matching imported colours to the nearest palette layer.

#include "model/layers/layerpalette.h"

#include "app/core/appstate.h"
#include "model/layers/cutsetting.h"

#include <QAction>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

namespace {

// Keeps the 32 palette colours, builds the default layer records and tool bar icons from them, and
// finds the palette colour nearest to an imported one. Start-up has a fixed order:
// applyPaletteFile changes the colours, buildDefaultLayers copies them into palette entries and
// attaches records, and buildPaletteIcons draws from those entries. Records, entries and icons
// live in the AppState and are matched by position, so the order of the tool bar actions decides
// which record gets which entry. This flag is shared by the colour searches and chooses their
// distance limit.
bool g_looseColorMatch = true;

// Indexes 0 to 29 are colour layers; 30 and 31 are the tool layers.
constexpr int kColourLayers = 30;

// Index 30 gives "T1" and 31 gives "T2".
QString toolLayerName(int index)
{
    return QStringLiteral("T%1").arg(index - 29);
}

QString colourLayerName(int index)
{
    return QStringLiteral("C%1").arg(index, 2, 10, QLatin1Char('0'));
}

// Compares squared RGB distances over the indexes 0 to last, last included, which must stay below
// 32. An exact match returns at once; among equal distances the lowest index wins.
int nearest(const QColor &color, int last, quint64 excluded)
{
    int best = 0;
    // This is 3 * 256 * 256, above the largest possible distance of 3 * 255 * 255 = 195075, so the
    // first colour compared is taken. If the mask excludes all of them it stays here, fails the
    // limit and gives -1.
    int bestDistance = 196608;
    const auto &colors = layerPaletteColors();
    for (int i = 0; i <= last; ++i) {
        if (excluded & (quint64(1) << i))
            continue;
        const QColor &c = colors[size_t(i)];
        const int dr = color.red() - c.red();
        const int dg = color.green() - c.green();
        const int db = color.blue() - c.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return i;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // The limits are squared distances too. A colour that is off by 60 in red alone has distance
    // 3600, which matches under the loose limit but not under the strict one.
    const int limit = g_looseColorMatch ? 15360 : 2560;
    return bestDistance < limit ? best : -1;
}

// Clears the alpha of a frame two to three pixels wide inside the outermost
// pixel border.
void cutInnerFrame(QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    // Reads the line as QRgb values, so the image must have 32 bits per pixel. Only the alpha byte
    // is cleared, and corners visited twice come out the same.
    const auto clear = [&image](int x, int y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        line[x] &= 0x00FFFFFFu;
    };
    // Three rows at top and bottom, but two columns at each side. For the 60 by 40 icon these are
    // rows 1 to 3 and 36 to 38, and columns 1, 2, 57 and 58. The image has to be at least 4 pixels
    // high.
    for (int y : {1, 2, 3, h - 2, h - 3, h - 4}) {
        for (int x = 1; x <= w - 2; ++x)
            clear(x, y);
    }
    for (int x : {1, 2, w - 3, w - 2}) {
        for (int y = 1; y <= h - 2; ++y)
            clear(x, y);
    }
}

} // namespace

// The colour arrays have their size of 32 written out, so this number can't change without them.
int paletteSize()
{
    return 32;
}

const std::array<QRgb, 32> &defaultLayerPaletteRgb()
{
    static const std::array<QRgb, 32> rgb{
        0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFF00E000, 0xFFD0D000, 0xFFFF8000, 0xFF00E0E0, 0xFFFF00FF,
        0xFFB4B4B4, 0xFF0000A0, 0xFFA00000, 0xFF00A000, 0xFFA0A000, 0xFFC08000, 0xFF00A0FF, 0xFFA000A0,
        0xFF808080, 0xFF7D87B9, 0xFFBB7784, 0xFF4A6FE3, 0xFFD33F6A, 0xFF8CD78C, 0xFFF0B98D, 0xFFF6C4E1,
        0xFFFA9ED4, 0xFF500A78, 0xFFB45A00, 0xFF004754, 0xFF86FA88, 0xFFFFDB66, 0xFFF36926, 0xFF0C96D9,
    };
    return rgb;
}

// Filled from the default colours on first use. The reference is writable and shared, so a change
// shows for later callers, but not in palette entries that already copied their colour.
std::array<QColor, 32> &layerPaletteColors()
{
    static std::array<QColor, 32> colors = [] {
        std::array<QColor, 32> c;
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = QColor::fromRgba(defaultLayerPaletteRgb()[i]);
        return c;
    }();
    return colors;
}

namespace {
// Built before the entry like the other static tables.
[[maybe_unused]] const bool paletteColorsBuilt = (layerPaletteColors(), true);
} // namespace

// Has to run before buildDefaultLayers, because the entries take copies of the colours there.
void applyPaletteFile(const QString &settingsFolder)
{
    QFile file(settingsFolder + QStringLiteral("/palette.json"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return;
    const QJsonArray array = doc.array();
    // The upper bound keeps the index in the loop below inside the 32 colours.
    if (array.isEmpty() || array.size() > 32)
        return;
    auto &colors = layerPaletteColors();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // An entry that is no string, or no hex number, keeps its colour while the others still
        // apply.
        if (!array.at(i).isString())
            continue;
        bool ok = false;
        const uint value = array.at(i).toString().toUInt(&ok, 16);
        // Forces the colour opaque: "FF8000" becomes 0xFFFF8000, and any alpha in the text is
        // overridden.
        if (ok)
            colors[size_t(i)] = QColor::fromRgba(value | 0xFF000000u);
    }
}

// Creates the entries first, then goes through the actions and ties new records to the entry at
// the same position.
QList<QAction *> buildDefaultLayers(AppState &state, const QList<QAction *> &toolBarActions)
{
    // Called once at start-up; entries live for the whole run.
    state.palette.clear();
    const auto &colors = layerPaletteColors();
    for (int i = 0; i < paletteSize(); ++i) {
        auto *entry = new LayerPaletteEntry;
        entry->index = i;
        entry->color = colors[size_t(i)];
        entry->kind = i < kColourLayers ? 1 : 2;
        // Several records share one entry, so none of them owns it; freeDefaultLayers deletes the
        // entries through state.palette.
        entry->owned = false;
        state.palette.append(entry);
    }

    QList<QAction *> paletteActions;
    for (QAction *action : toolBarActions) {
        if (!action || action->isSeparator())
            continue;
        const int n = int(paletteActions.size());
        paletteActions.append(action);
        // Actions past the 32nd are still returned but get no record.
        if (n >= paletteSize())
            continue;
        LayerPaletteEntry *entry = state.palette.at(n);
        // The icon text decides between colour and tool record, while the entry's kind went by
        // position. The two agree only if the tool actions stand at positions 30 and 31.
        if (!action->iconText().startsWith(QLatin1Char('T'))) {
            auto *vector = new CutSetting;
            vector->name = colourLayerName(n);
            vector->setPaletteEntry(entry);
            vector->priority = -1;
            state.defaultVectorCuts.append(vector);

            // The image record shares name and entry with the vector record and takes the same
            // position in its own list, as long as no tool comes before it.
            auto *image = new CutSetting;
            image->name = vector->name;
            image->setPaletteEntry(entry);
            image->priority = -1;
            image->subLayer(0).type = CutType_Image;
            state.defaultImageCuts.append(image);
        } else {
            auto *tool = new CutSetting;
            tool->name = toolLayerName(n);
            tool->subLayer(0).type = CutType_Tool;
            tool->doOutput = false;
            tool->setPaletteEntry(entry);
            tool->priority = -1;
            state.defaultVectorCuts.append(tool);
        }
    }

    // Not owned by the record although private: it lives for the whole run,
    // and copies of the array layer share it.
    auto *arrayEntry = new LayerPaletteEntry;
    // This entry is not added to state.palette, and freeDefaultLayers recognises it by that.
    arrayEntry->index = -1;
    arrayEntry->kind = 0;
    arrayEntry->owned = false;
    auto *array = new CutSetting;
    array->name = QStringLiteral("VirtArray");
    array->subLayer(0).type = CutType_Tool;
    array->doOutput = false;
    array->priority = -1;
    array->setPaletteEntry(arrayEntry);
    // Appended after the loop, so that the positions before it equal the palette indexes.
    state.defaultVectorCuts.append(array);

    CutSubLayer &copied = state.copiedImageCut->subLayer(0);
    copied.minPower = 20.0f;
    copied.maxPower = 20.0f;
    copied.type = CutType_Image;
    state.copiedImageCut->ditherMode = 4;
    // 254 dots per inch are 10 per millimetre.
    state.copiedImageCut->dpi = 254.0f;

    for (CutSetting *c : std::as_const(state.defaultVectorCuts))
        state.relation.ordered.insert(c);
    for (CutSetting *c : std::as_const(state.defaultImageCuts))
        state.relation.ordered.insert(c);
    return paletteActions;
}

// The order matters: the array layer's entry is found by comparing with the palette, then the
// records go, and the palette entries they point to are deleted last.
void freeDefaultLayers(AppState &state)
{
    for (CutSetting *c : std::as_const(state.defaultVectorCuts)) {
        if (c && c->paletteEntry && !c->paletteEntry->owned && !state.palette.contains(c->paletteEntry)) {
            LayerPaletteEntry *arrayEntry = c->paletteEntry;
            // Detached before the delete, so the record does not keep a pointer to a freed entry.
            c->setPaletteEntry(nullptr);
            delete arrayEntry;
        }
    }
    for (const QList<CutSetting *> *list : {&state.defaultVectorCuts, &state.defaultImageCuts}) {
        for (CutSetting *c : *list) {
            // Taken out of the relation first, which would otherwise hold a pointer to a deleted
            // record.
            state.relation.removeObject(c);
            delete c;
        }
    }
    state.defaultVectorCuts.clear();
    state.defaultImageCuts.clear();
    // The copy buffers may share a palette entry of a copied layer.
    for (CutSetting *copied : {state.copiedVectorCut, state.copiedImageCut}) {
        if (copied && copied->paletteEntry && state.palette.contains(copied->paletteEntry))
            copied->setPaletteEntry(nullptr);
    }
    qDeleteAll(state.palette);
    state.palette.clear();
}

void buildPaletteIcons(AppState &state, const QList<QAction *> &toolBarActions, const QFont &windowFont,
                       bool showLabels)
{
    // Sized by all actions, separators included, while the icons are stored by palette index. With
    // 34 actions of which two are separators, the last two slots stay empty icons.
    state.paletteIcons.resize(toolBarActions.size());
    state.paletteIconsAlt.resize(toolBarActions.size());
    QFont font(windowFont);
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(64);

    int n = 0;
    for (QAction *action : toolBarActions) {
        if (!action || action->isSeparator())
            continue;
        // Counts like buildDefaultLayers does, skipping null actions and separators, so an icon
        // gets the colour of its own layer.
        const int index = n++;
        if (index >= state.palette.size())
            break;
        const LayerPaletteEntry *entry = state.palette.at(index);
        const QColor c = entry->color;
        QImage big(128, 128, QImage::Format_ARGB32);
        QImage small(60, 40, QImage::Format_ARGB32);
        big.fill(c);
        small.fill(c);
        if (showLabels) {
            // Colour layers show the bare number, "05" for index 5, and tools their full name.
            const QString label = entry->kind == 2 ? toolLayerName(index)
                                                   : QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0'));
            // Weighted brightness picks a readable text colour: 0xFF00E000 gives 0.6 * 0.878 =
            // 0.53 and black text, while pure blue gives 0.1 and white text.
            const double brightness = 0.3 * c.redF() + 0.6 * c.greenF() + 0.1 * c.blueF();
            {
                // The block ends this painter before the image is scaled below.
                QPainter p(&big);
                p.setPen(brightness <= 0.51 ? Qt::white : Qt::black);
                p.setFont(font);
                p.drawText(24, 84, label);
            }
            QPainter p(&small);
            // Centres the 48 by 48 label image on the 60 by 40 icon; four rows at the top and
            // bottom fall outside.
            p.drawImage(6, -4, big.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        action->setIcon(QIcon(QPixmap::fromImage(big)));
        state.paletteIcons[index] = QIcon(QPixmap::fromImage(small));
        QImage framed = small.copy();
        cutInnerFrame(framed);
        state.paletteIconsAlt[index] = QIcon(QPixmap::fromImage(framed));
    }
}

void setCurrentPaletteIndex(AppState &state, const QList<QAction *> &paletteActions, int index)
{
    // Gives null for an index without an action, such as the -1 before set-up.
    const auto action = [&paletteActions](int i) -> QAction * {
        return i >= 0 && i < paletteActions.size() ? paletteActions.at(i) : nullptr;
    };
    if (index != state.currentLayerIndex) {
        if (QAction *old = action(state.currentLayerIndex))
            old->setChecked(false);
        state.currentLayerIndex = index;
    }
    // Also runs for an unchanged index, so a current action that lost its check mark gets it back.
    if (QAction *now = action(index))
        now->setChecked(true);
}

// The result is a list position and not always a palette index: after the usual set-up the array
// layer gives 32. The cast only serves indexOf and nothing is changed.
int paletteIndexOfLayer(const AppState &state, const CutSetting *layer)
{
    const qsizetype v = state.defaultVectorCuts.indexOf(const_cast<CutSetting *>(layer));
    if (v >= 0)
        return int(v);
    return int(state.defaultImageCuts.indexOf(const_cast<CutSetting *>(layer)));
}

int paletteIndexOfLayer(const CutSetting *layer)
{
    return paletteIndexOfLayer(appState(), layer);
}

CutSetting *defaultCutSettingForLayer(int index, bool image)
{
    const QList<CutSetting *> &list = image ? appState().defaultImageCuts : appState().defaultVectorCuts;
    if (list.isEmpty())
        return nullptr;
    // With the usual 30 image records, asking for the image record of tool index 30 falls back to
    // record 0.
    if (index < 0 || index >= list.size())
        index = 0;
    return list.at(index);
}

CutSetting *defaultCutSettingForCurrentLayer(bool image)
{
    return defaultCutSettingForLayer(appState().currentLayerIndex, image);
}

QList<CutSetting *> defaultCutSettingList(bool image)
{
    return image ? appState().defaultImageCuts : appState().defaultVectorCuts;
}

LayerPaletteEntry *layerPaletteEntry(unsigned index)
{
    const QList<LayerPaletteEntry *> &palette = appState().palette;
    if (palette.isEmpty())
        return nullptr;
    if (index > 31 || index >= unsigned(palette.size()))
        index = 0;
    return palette.at(qsizetype(index));
}

LayerPaletteEntry *currentLayerPaletteEntry()
{
    // -1 becomes a large unsigned value, so an unset index gives entry 0.
    return layerPaletteEntry(unsigned(appState().currentLayerIndex));
}

QString paletteLayerLabel(int index)
{
    if (index < 0 || index >= paletteSize())
        return QString();
    return index < kColourLayers ? colourLayerName(index) : toolLayerName(index);
}

int nearestPaletteIndex(const QColor &color, quint64 excluded)
{
    // The tool colours take part here unless the mask excludes them.
    return nearest(color, paletteSize() - 1, excluded);
}

int nearestPaletteIndexTools(const QColor &color, bool includeTools)
{
    return nearest(color, includeTools ? paletteSize() - 1 : kColourLayers - 1, 0);
}

void setPaletteLooseColorMatch(bool loose)
{
    g_looseColorMatch = loose;
}
