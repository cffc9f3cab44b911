#pragma once

// The PDF object tree the PDF reader builds: one small class per value kind,
// tested through `type` and cast, each owning what it holds.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstdint>

enum PDFObjectType : int32_t {
    PDFBool = 0,
    PDFInt = 1,
    PDFReal = 2,
    PDFString = 3,
    PDFName = 4,
    PDFArray = 5,
    PDFDictionary = 6,
    PDFStream = 7,
    PDFNull = 8,
    PDFReference = 9,
};

class PDFObject
{
public:
    explicit PDFObject(PDFObjectType t) : type(t) {}
    PDFObject(const PDFObject &) = delete;
    PDFObject &operator=(const PDFObject &) = delete;
    virtual ~PDFObject() = default;

    // An Int or a Real as a float; false for anything else.
    bool toNumber(float &value) const;

    int32_t type;
};

class PDFObject_Null : public PDFObject
{
public:
    PDFObject_Null() : PDFObject(PDFNull) {}
};

class PDFObject_Bool : public PDFObject
{
public:
    explicit PDFObject_Bool(bool v) : PDFObject(PDFBool), value(v) {}
    bool value;
};

class PDFObject_Int : public PDFObject
{
public:
    explicit PDFObject_Int(int32_t v) : PDFObject(PDFInt), value(v) {}
    int32_t value;
};

class PDFObject_Real : public PDFObject
{
public:
    explicit PDFObject_Real(float v) : PDFObject(PDFReal), value(v) {}
    float value;
};

class PDFObject_Name : public PDFObject
{
public:
    explicit PDFObject_Name(const QByteArray &n) : PDFObject(PDFName), name(n) {}
    QByteArray name; // without the solidus; "#xx" escapes kept as written
};

class PDFObject_String : public PDFObject
{
public:
    explicit PDFObject_String(const QByteArray &b) : PDFObject(PDFString), bytes(b) {}
    QByteArray bytes;
};

class PDFObject_Array : public PDFObject
{
public:
    PDFObject_Array() : PDFObject(PDFArray) {}
    ~PDFObject_Array() override;
    // Null outside the array or for a null entry.
    PDFObject *at(qsizetype i) const { return i >= 0 && i < items.size() ? items[i] : nullptr; }
    QList<PDFObject *> items; // owned; entries may be null
};

class PDFObject_Dictionary : public PDFObject
{
public:
    PDFObject_Dictionary() : PDFObject(PDFDictionary) {}
    ~PDFObject_Dictionary() override;
    // The plain lookup: no reference is followed.
    PDFObject *value(const QByteArray &key) const { return entries.value(key, nullptr); }
    bool contains(const QByteArray &key) const { return entries.contains(key); }
    // A later value under the same key replaces (and frees) the earlier one.
    void insert(const QByteArray &key, PDFObject *v);
    bool nameEquals(const QByteArray &key, const QByteArray &name) const;
    QMap<QByteArray, PDFObject *> entries; // owned; values may be null
};

class PDFObject_Stream : public PDFObject
{
public:
    explicit PDFObject_Stream(PDFObject_Dictionary *d) : PDFObject(PDFStream), dictionary(d) {}
    ~PDFObject_Stream() override { delete dictionary; }
    PDFObject_Dictionary *dictionary; // owned, never null
    QByteArray data;
    bool decoded = false;
};

class PDFObject_Reference : public PDFObject
{
public:
    PDFObject_Reference(int32_t number, int32_t gen)
        : PDFObject(PDFReference), objectNumber(number), generation(gen) {}
    int32_t objectNumber;
    int32_t generation;
};
