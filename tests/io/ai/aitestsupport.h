#pragma once

// Shared set-up of the Illustrator/PDF import tests: preferences, layer
// lists and the alert, page and Control-key hooks, a translator, and small
// builders of PDF files and zlib data.

#include "app/core/appstate.h"
#include "io/ai/aitranslator.h"
#include "io/translatoralert.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "tests/io/exporttestkit.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QFile>
#include <QStringList>

#include <zlib.h>

#include <memory>

struct RecordedAlert
{
    QString title;
    QString text;
};

class AiTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        lists = std::make_unique<ScopedLayerLists>();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        savedSize = appState().workspace.activeSize;
        setTranslatorAlertHook([this](const QString &t, const QString &x) { alerts.append({t, x}); });
        setTranslatorControlKeyHook([this] { return controlHeld; });
        setTranslatorPageQuestionHook(
            [this](const QString &title, const QString &label, int lo, int hi, int &value) {
                questions.append(title + QLatin1Char('|') + label + QLatin1Char('|')
                                 + QString::number(lo) + QLatin1Char('-') + QString::number(hi)
                                 + QLatin1Char('|') + QString::number(value));
                if (pageAnswer <= 0)
                    return false;
                value = pageAnswer;
                return true;
            });
        ai = std::make_unique<AITranslator>();
    }
    void TearDown() override
    {
        result.reset();
        ai.reset();
        setTranslatorAlertHook({});
        setTranslatorControlKeyHook({});
        setTranslatorPageQuestionHook({});
        appState().workspace.activeSize = savedSize;
        appState().prefs = savedPrefs;
        lists.reset();
        ShapeTest::TearDown();
    }

    // A whole import with a fresh translator; the result is kept.
    GroupShape *import(const QByteArray &bytes)
    {
        result.reset();
        ai = std::make_unique<AITranslator>();
        result.reset(ai->importFile(bytes.constData(), bytes.size()));
        return static_cast<GroupShape *>(result.get());
    }

    // Content lines interpreted into a fresh root group, as a page's content.
    GroupShape *run(const QByteArray &content, PDFObject_Dictionary *holder = nullptr)
    {
        result.reset();
        ai = std::make_unique<AITranslator>();
        auto *root = new GroupShape;
        result.reset(root);
        ai->rootGroup = ai->currentGroup = root;
        ai->strokeColor = ai->fillColor = QColor(0, 0, 0);
        ai->runContentStream(holder, content, 0);
        return root;
    }

    static QByteArray readFixture(const QString &name)
    {
        QFile f(QStringLiteral(VT_TEST_DATA_DIR "/ai/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every path below the group, depth first.
    static QList<PathShape *> paths(Shape *root)
    {
        QList<PathShape *> out;
        if (!root)
            return out;
        QList<Shape *> leaves;
        collectLeaves(root, leaves);
        for (Shape *s : std::as_const(leaves)) {
            if (s->type() == ShapeType::Path)
                out.append(s->toPath());
        }
        return out;
    }

    // The colours the import entered, in order of first appearance.
    QList<QRgb> colours() const
    {
        QList<QRgb> out;
        for (const ImportColorGroup &g : ai->colorMap.groups)
            out.append(qRgb(g.red, g.green, g.blue));
        return out;
    }

    std::unique_ptr<ScopedLayerLists> lists;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    Point2 savedSize;
    QList<RecordedAlert> alerts;
    QStringList questions;
    int pageAnswer = 1;
    bool controlHeld = false;
    std::unique_ptr<AITranslator> ai;
    std::unique_ptr<Shape> result;
};

// zlib-format data of the bytes; without finish the end marker and checksum
// are missing.
inline QByteArray zlibCompress(const QByteArray &in, bool finish = true)
{
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    QByteArray out(int(deflateBound(&zs, uLong(in.size())) + 64), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, finish ? Z_FINISH : Z_SYNC_FLUSH);
    out.truncate(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A PDF file from object bodies numbered from 1 (object 1 the catalog by
// convention), with no cross-reference table: the reader scans for headers.
inline QByteArray makePdf(const QList<QByteArray> &bodies)
{
    QByteArray out("%PDF-1.4\n");
    for (qsizetype i = 0; i < bodies.size(); ++i)
        out += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    out += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    return out;
}

inline QByteArray streamBody(const QByteArray &dictEntries, const QByteArray &data)
{
    return "<< " + dictEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
           + "\nendstream";
}

// A one-page PDF drawing the content (uncompressed) on a 200 x 200 pt page.
inline QByteArray onePagePdf(const QByteArray &content, const QByteArray &pageExtra = QByteArray(),
                             const QList<QByteArray> &more = {})
{
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + pageExtra + " >>",
        streamBody("", content),
    };
    bodies += more;
    return makePdf(bodies);
}
