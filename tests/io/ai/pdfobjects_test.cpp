// The PDF object reader: values, streams, indirect objects, object streams
// and the file scan that fills the object table.

#include "tests/io/ai/aitestsupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class PdfObjectTest : public AiTest
{
protected:
    // One value parsed from the text (kept alive by the translator's table).
    PDFObject *parse(const QByteArray &text)
    {
        buffer = text;
        ai = std::make_unique<AITranslator>();
        ai->data = buffer.constData();
        ai->size = buffer.size();
        ai->pos = 0;
        PDFObject *o = ai->parseObject();
        if (o)
            ai->storeObject(-1, o);
        return o;
    }
    // The table an import's file scan leaves behind.
    void scan(const QByteArray &file)
    {
        buffer = file;
        import(buffer);
    }
    PDFObject *entry(PDFObject *dict, const char *key)
    {
        return static_cast<PDFObject_Dictionary *>(dict)->value(key);
    }
    // The decoded content of the first page, found through the catalog.
    QByteArray pageContent()
    {
        PDFObject_Dictionary *catalog = ai->findCatalog();
        auto *pages = static_cast<PDFObject_Dictionary *>(ai->lookupTyped(catalog, "Pages", PDFDictionary));
        PDFObject_Dictionary *page = nullptr;
        ai->findPageByIndex(pages, 0, page);
        auto *contents = static_cast<PDFObject_Stream *>(ai->lookupTyped(page, "Contents", PDFStream));
        return contents ? contents->data : QByteArray("<none>");
    }
    QByteArray buffer;
};

struct ValueCase
{
    const char *text;
    QList<int> types; // the value's type, then its elements' for an array
    QByteArray bytes; // a string's or name's bytes
};

TEST_F(PdfObjectTest, ValuesParseByTheirFirstByteAndLookAhead)
{
    const ValueCase cases[] = {
        {"12 0 R>>", {PDFReference}, {}},
        {"[0 0 612.5 792]", {PDFArray, PDFReal, PDFReal, PDFReal, PDFInt}, {}},
        {"[1 2 3 0 R]", {PDFArray, PDFInt, PDFInt, PDFReference}, {}},
        {"(a\\)b)", {PDFString}, "a)b"},
        {"(x(y)z)", {PDFString}, "x(y)z"},
        {"(\\101\\n\\\nB)", {PDFString}, "A\nB"},
        {"<48 65>", {PDFString}, "He"},
        {"<4865>", {PDFString}, "He"},
        {"<4 8 6>", {PDFString}, "H`"},
        {"/Name#20x ", {PDFName}, "Name#20x"},
        {"true ", {PDFBool}, {}},
        {"false", {PDFBool}, {}},
        {"null", {PDFNull}, {}},
        {"endobj", {PDFInt}, {}},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.text);
        PDFObject *o = parse(c.text);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->type, c.types[0]);
        if (o->type == PDFArray) {
            auto *a = static_cast<PDFObject_Array *>(o);
            ASSERT_EQ(a->items.size(), c.types.size() - 1);
            for (qsizetype i = 0; i < a->items.size(); ++i)
                EXPECT_EQ(a->items[i]->type, c.types[i + 1]);
        }
        if (o->type == PDFString) {
            EXPECT_EQ(static_cast<PDFObject_String *>(o)->bytes, c.bytes);
        }
        if (o->type == PDFName) {
            EXPECT_EQ(static_cast<PDFObject_Name *>(o)->name, c.bytes);
        }
    }
    auto *ref = static_cast<PDFObject_Reference *>(parse("12 0 R>>"));
    EXPECT_EQ(ref->objectNumber, 12);
    EXPECT_EQ(ref->generation, 0);
    // Digits wrap as 32 bits do.
    auto *big = static_cast<PDFObject_Array *>(parse("[4294967297 -5]"));
    EXPECT_EQ(static_cast<PDFObject_Int *>(big->items[0])->value, 1);
    EXPECT_EQ(static_cast<PDFObject_Int *>(big->items[1])->value, -5);
}

TEST_F(PdfObjectTest, DictionariesKeepTheLastValueAndFollowNothing)
{
    PDFObject *d = parse("<< /Count 3 /Kids [4 0 R] /A 1 /A 2 >>");
    ASSERT_EQ(d->type, PDFDictionary);
    EXPECT_EQ(static_cast<PDFObject_Int *>(entry(d, "Count"))->value, 3);
    auto *kids = static_cast<PDFObject_Array *>(entry(d, "Kids"));
    ASSERT_EQ(kids->items.size(), 1);
    EXPECT_EQ(kids->items[0]->type, PDFReference);
    EXPECT_EQ(static_cast<PDFObject_Int *>(entry(d, "A"))->value, 2);
    // Cut off inside: still a dictionary.
    EXPECT_EQ(parse("<< /A 1 /B (x)")->type, PDFDictionary);
}

TEST_F(PdfObjectTest, DeepNestingStopsAtTheBoundInsteadOfRecursing)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(parse(deep), nullptr);
    EXPECT_TRUE(ai->budget.exceeded());
    EXPECT_EQ(ai->budget.limit(), ImportLimit::ElementDepth);

    // Through a whole import: one message, nothing imported.
    EXPECT_EQ(import(makePdf({"<< /Type /Catalog /A " + deep + " >>"})), nullptr);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].text.contains(QLatin1String("Nothing was imported")));
}

TEST_F(PdfObjectTest, StreamLengthIsDeclaredReferencedOrScanned)
{
    // Correct length: the data may hold "endstream" itself.
    const QByteArray inner("abc endstream def");
    scan(makePdf({"<< /Type /Catalog >>", streamBody("", inner)}));
    auto *s = static_cast<PDFObject_Stream *>(ai->object(2));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->data, inner);

    // Wrong, missing, or forward-referenced length: the scan finds the end.
    for (const QByteArray &length : {QByteArray("/Length 3"), QByteArray(""), QByteArray("/Length 9 0 R"),
                                     QByteArray("/Length 20")}) {
        SCOPED_TRACE(length.constData());
        scan(makePdf({"<< /Type /Catalog >>", "<< " + length + " >>\nstream\r\nhello world\nendstream"}));
        s = static_cast<PDFObject_Stream *>(ai->object(2));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->data, "hello world");
    }
    // A length running past the end of the data fails the object, and so
    // the whole table.
    scan(makePdf({"<< /Type /Catalog >>", "<< /Length 5000 >>\nstream\nhello\nendstream"}));
    EXPECT_TRUE(ai->objects.isEmpty());

    // A length by reference to an object already read.
    scan(makePdf({"5", "<< /Length 1 0 R >>\nstream\nhelloXXXX\nendstream", "<< /Type /Catalog >>"}));
    EXPECT_EQ(static_cast<PDFObject_Stream *>(ai->object(2))->data, "helloXXXX");
}

TEST_F(PdfObjectTest, FileScanFindsHeadersAndLaterObjectsWin)
{
    // "endobj" and the next header on one line; a repeated number replaces.
    scan("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj 2 0 obj\n(first)\nendobj\n"
         "3 0 obj\nendobj\n2 0 obj\n(second)\nendobj\n");
    ASSERT_NE(ai->object(2), nullptr);
    EXPECT_EQ(static_cast<PDFObject_String *>(ai->object(2))->bytes, "second");
    ASSERT_NE(ai->object(3), nullptr);
    EXPECT_EQ(ai->object(3)->type, PDFInt);
    EXPECT_NE(ai->findCatalog(), nullptr);

    // One malformed object empties the table.
    scan("%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n2 0 obj\n(unterminated");
    EXPECT_TRUE(ai->objects.isEmpty());
}

TEST_F(PdfObjectTest, ObjectStreamsStoreTheirObjectsWithOffsetsChecked)
{
    const QByteArray objects("<< /Type /Catalog /Pages 11 0 R >> (eleven)");
    const QByteArray header("10 0 11 35 ");
    const QByteArray data = header + objects;
    scan(makePdf({"(one)", streamBody("/Type /ObjStm /N 2 /First " + QByteArray::number(header.size()), data),
                  "<< /Type /XRef >>"}));
    ASSERT_NE(ai->object(10), nullptr);
    EXPECT_EQ(ai->object(10)->type, PDFDictionary);
    ASSERT_NE(ai->object(11), nullptr);
    EXPECT_EQ(static_cast<PDFObject_String *>(ai->object(11))->bytes, "eleven");

    // An odd header stores none; offsets outside the data store nothing and
    // read nothing outside it.
    for (const QByteArray &bad : {QByteArray("10 0 11 "), QByteArray("10 -50 "), QByteArray("10 999999 "),
                                  QByteArray("10 2147483647 ")}) {
        SCOPED_TRACE(bad.constData());
        const QByteArray d = bad + objects;
        scan(makePdf({"(one)", streamBody("/Type /ObjStm /First " + QByteArray::number(bad.size()), d)}));
        EXPECT_EQ(ai->object(10), nullptr);
        EXPECT_NE(ai->object(2), nullptr); // the object stream itself stays
    }
    // "First" past the data.
    scan(makePdf({"(one)", streamBody("/Type /ObjStm /First 99999", "10 0 (x)")}));
    EXPECT_EQ(ai->object(10), nullptr);
}

TEST_F(PdfObjectTest, VariantsOfOneFileGiveTheSameContent)
{
    scan(readFixture("cairo_outlines.pdf"));
    const QByteArray plain = pageContent();
    ASSERT_GT(plain.size(), 50);
    ASSERT_TRUE(plain.contains(" re"));

    for (const char *name : {"cairo_outlines_objstm.pdf", "cairo_outlines_uncompressed.pdf"}) {
        SCOPED_TRACE(name);
        scan(readFixture(QString::fromLatin1(name)));
        EXPECT_EQ(pageContent(), plain);
    }

    // The uncompressed file with every /Length made wrong (halved).
    QString text = QString::fromLatin1(readFixture("cairo_outlines_uncompressed.pdf"));
    QRegularExpression length(QStringLiteral("/Length (\\d+)"));
    for (auto it = length.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        text.replace(m.capturedStart(1), m.capturedLength(1),
                     QString::number(m.captured(1).toInt() / 2).rightJustified(m.capturedLength(1), QLatin1Char('0')));
    }
    const QByteArray wrong = text.toLatin1();
    ASSERT_NE(wrong, readFixture("cairo_outlines_uncompressed.pdf"));
    scan(wrong);
    // The scan gives the data less the line break before "endstream".
    EXPECT_EQ(pageContent(), plain.chopped(1));
}

TEST_F(PdfObjectTest, LookupsFollowOneReference)
{
    scan(makePdf({"<< /Type /Catalog /Pages 2 0 R /Missing 9 0 R /Twice 3 0 R >>",
                  "<< /Type /Pages /Count 0 >>", "2 0 R"}));
    PDFObject_Dictionary *catalog = ai->findCatalog();
    ASSERT_NE(catalog, nullptr);
    EXPECT_NE(ai->lookupTyped(catalog, "Pages", PDFDictionary), nullptr);
    EXPECT_EQ(ai->lookupTyped(catalog, "Pages", PDFArray), nullptr);
    EXPECT_EQ(ai->lookupTyped(catalog, "Missing", PDFDictionary), nullptr);
    // A reference reached through a reference is not followed again.
    EXPECT_EQ(ai->lookupTyped(catalog, "Twice", PDFDictionary), nullptr);
    EXPECT_EQ(ai->findDictionaryByName("Type", "Pages"), ai->object(2));
}

} // namespace
