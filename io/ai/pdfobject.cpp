// Ownership and the small helpers of the PDF object classes.

#include "io/ai/pdfobject.h"

// Frees what arrays and dictionaries own, replaces dictionary entries, and checks a value's kind
// through type before each cast. toNumber leaves value untouched when it returns false.
bool PDFObject::toNumber(float &value) const
{
    if (type == PDFInt) {
        value = float(static_cast<const PDFObject_Int *>(this)->value);
        return true;
    }
    if (type == PDFReal) {
        value = static_cast<const PDFObject_Real *>(this)->value;
        return true;
    }
    return false;
}

PDFObject_Array::~PDFObject_Array()
{
    qDeleteAll(items);
}

PDFObject_Dictionary::~PDFObject_Dictionary()
{
    qDeleteAll(entries);
}

void PDFObject_Dictionary::insert(const QByteArray &key, PDFObject *v)
{
    auto it = entries.find(key);
    if (it != entries.end()) {
        // The old value is freed here, so no pointer to it may be used after an insert under the
        // same key; a null one is harmless.
        delete it.value();
        it.value() = v;
    } else {
        entries.insert(key, v);
    }
}

bool PDFObject_Dictionary::nameEquals(const QByteArray &key, const QByteArray &name) const
{
    const PDFObject *v = value(key);
    return v && v->type == PDFName && static_cast<const PDFObject_Name *>(v)->name == name;
}
