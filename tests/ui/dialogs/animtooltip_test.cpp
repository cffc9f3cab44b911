// The tool tips' meta-types: each a QObject type with no signals, slots or
// properties of its own, whose type record (the class's, and through the
// pointer's accessor its meta-object) is Qt's, as the device list dialog's
// is.

#include "ui/dialogs/animtooltip.h"

#include "ui/dialogs/devicesdialog.h"

#include <QMetaType>

#include <gtest/gtest.h>

TEST(AnimToolTipTypes, AreMetaTypesWithNothingOfTheirOwn)
{
    const struct
    {
        QMetaType type;
        QMetaType pointer;
        const QMetaObject *meta;
        const char *name;
    } rows[] = {
        {QMetaType::fromType<AnimToolTipEventFilter>(), QMetaType::fromType<AnimToolTipEventFilter *>(),
         &AnimToolTipEventFilter::staticMetaObject, "AnimToolTipEventFilter"},
        {QMetaType::fromType<AnimToolTipRegistry>(), QMetaType::fromType<AnimToolTipRegistry *>(),
         &AnimToolTipRegistry::staticMetaObject, "AnimToolTipRegistry"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.type.isValid());
        EXPECT_STREQ(r.type.name(), r.name);
        EXPECT_TRUE(r.pointer.flags() & QMetaType::PointerToQObject);
        EXPECT_EQ(r.pointer.metaObject(), r.meta);
        EXPECT_EQ(r.meta->metaType(), r.type);
        EXPECT_STREQ(r.meta->className(), r.name);
        EXPECT_EQ(r.meta->superClass(), &QObject::staticMetaObject);
        EXPECT_EQ(r.meta->methodCount(), r.meta->methodOffset()); // no signals or slots
        EXPECT_EQ(r.meta->propertyCount(), r.meta->propertyOffset());
        EXPECT_EQ(r.meta->enumeratorCount(), r.meta->enumeratorOffset());
        EXPECT_EQ(r.meta->constructorCount(), 0);
    }
    EXPECT_NE(QMetaType::fromType<AnimToolTipEventFilter>(), QMetaType::fromType<AnimToolTipRegistry>());
}

TEST(AnimToolTipTypes, TheDeviceListsTypeRecordReachesItsMetaObjectToo)
{
    const QMetaType type = QMetaType::fromType<DevicesDialog>();
    ASSERT_TRUE(type.isValid());
    EXPECT_STREQ(type.name(), "DevicesDialog");
    EXPECT_EQ(DevicesDialog::staticMetaObject.metaType(), type);
    EXPECT_EQ(QMetaType::fromType<DevicesDialog *>().metaObject(), &DevicesDialog::staticMetaObject);
}
