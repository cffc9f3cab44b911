/*
 * Checks the functions that turn Wi-Fi and contact fields into bar code text and read such text
 * back. A builder returns an optional that is empty when there is nothing to encode. A reader
 * works on the caller's struct: parts it finds replace the fields, parts it misses leave them as
 * they were, and a wrong prefix returns false and resets them. Values are written unescaped
 * between semicolons, so one that holds a semicolon does not survive the round trip.
 */
#include "ui/dialogs/properties/barcodepayloads.h"

#include <gtest/gtest.h>

namespace {

// The auth index stands for WPA at 0, WEP at 1 and an open network at 2, as the expected payloads
// below show.
WifiPayloadFields wifi(const QString &ssid, const QString &password, bool hidden, int auth)
{
    WifiPayloadFields f;
    f.ssid = ssid;
    f.password = password;
    f.hidden = hidden;
    f.authIndex = auth;
    return f;
}

TEST(BarcodePayloads, WifiPayloadsAreWrittenInTheirFixedOrder)
{
    struct Case
    {
        WifiPayloadFields fields;
        const char *expected;
    };
    // The parts come as S, P, T, H whatever was filled in. P is left out when the password is
    // empty and H when the network is not hidden. An index of 7 is taken as 2 and -3 as 0.
    const Case cases[] = {
        {wifi("Lab", "", false, 2), "WIFI:S:Lab;T:nopass;;"},
        {wifi("Lab", "", true, 2), "WIFI:S:Lab;T:nopass;H:true;;"},
        {wifi("Home", "s3cret", false, 0), "WIFI:S:Home;P:s3cret;T:WPA;;"},
        {wifi("Old", "k", true, 1), "WIFI:S:Old;P:k;T:WEP;H:true;;"},
        // A password without a network name still makes a payload.
        {wifi("", "pw", false, 0), "WIFI:S:;P:pw;T:WPA;;"},
        // An open network leaves a typed password out.
        {wifi("Lab", "pw", false, 2), "WIFI:S:Lab;T:nopass;;"},
        // Nothing is escaped.
        {wifi("a;b,c", "p;w", false, 0), "WIFI:S:a;b,c;P:p;w;T:WPA;;"},
        // The index is held to the three known kinds.
        {wifi("X", "", false, 7), "WIFI:S:X;T:nopass;;"},
        {wifi("X", "", false, -3), "WIFI:S:X;T:WPA;;"},
        // UTF-8 bytes as typed.
        {wifi(QString::fromUtf8("Caf\xc3\xa9"), "", false, 2), "WIFI:S:Caf\xc3\xa9;T:nopass;;"},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> built = buildWifiPayload(c.fields);
        // Reading an empty optional with * is undefined, so a missing payload has to end the test
        // here.
        ASSERT_TRUE(built.has_value()) << c.expected;
        EXPECT_EQ(*built, QByteArray(c.expected));
    }
    // The hidden flag and the kind do not count as content: without name and password there is no
    // payload.
    EXPECT_FALSE(buildWifiPayload(wifi("", "", true, 1)).has_value());
}

TEST(BarcodePayloads, ContactPayloadsWriteOnlyTheFilledParts)
{
    ContactPayloadFields onlyFirst;
    onlyFirst.firstName = "Ann";
    // The last name comes first and the comma is written even when one half is missing, so a
    // reader can tell which half it has.
    EXPECT_EQ(buildContactPayload(onlyFirst).value(), QByteArray("MECARD:N:,Ann;;"));

    ContactPayloadFields onlyLast;
    onlyLast.lastName = "Lee";
    EXPECT_EQ(buildContactPayload(onlyLast).value(), QByteArray("MECARD:N:Lee,;;"));

    ContactPayloadFields full;
    full.firstName = "Ann";
    full.lastName = "Lee";
    full.address = "1 Main St";
    full.phone = "555-0100";
    full.email = "ann@example.org";
    full.note = "Acme";
    full.url = "http://example.org";
    EXPECT_EQ(buildContactPayload(full).value(),
              QByteArray("MECARD:N:Lee,Ann;ADR:1 Main St;TEL:555-0100;EMAIL:ann@example.org;"
                         "NOTE:Acme;URL:http://example.org;;"));

    ContactPayloadFields phoneOnly;
    phoneOnly.phone = "1;2";
    // With both names empty the whole N part is dropped, not written as a lone comma.
    EXPECT_EQ(buildContactPayload(phoneOnly).value(), QByteArray("MECARD:TEL:1;2;;"));

    EXPECT_FALSE(buildContactPayload(ContactPayloadFields()).has_value());
}

TEST(BarcodePayloads, WifiReadBackFillsTheNamedFieldsAndKeepsTheRest)
{
    // The same struct runs through the steps below. It starts with values that differ from the
    // defaults, so a kept field cannot be mistaken for a reset one.
    WifiPayloadFields f = wifi("keep", "old", true, 1);
    EXPECT_TRUE(readWifiPayload("WIFI:T:WPA2;;", f));
    EXPECT_EQ(f.authIndex, 0); // an unknown kind is WPA / WPA2
    EXPECT_EQ(f.ssid, "keep");
    EXPECT_EQ(f.password, "old");
    EXPECT_TRUE(f.hidden);

    // A written H:false clears the flag, whereas the missing H above left it set.
    EXPECT_TRUE(readWifiPayload("WIFI:S:Lab;T:nopass;H:false;;", f));
    EXPECT_EQ(f.ssid, "Lab");
    EXPECT_EQ(f.authIndex, 2);
    EXPECT_FALSE(f.hidden);

    // A value holding ";" was written unchanged, so it reads back cut.
    EXPECT_TRUE(readWifiPayload(buildWifiPayload(wifi("a;b", "x", false, 0)).value(), f));
    // The text is "WIFI:S:a;b;P:x;T:WPA;;". S ends at the first semicolon, the piece "b" names no
    // field and is passed over, and P is still found after it.
    EXPECT_EQ(f.ssid, "a");
    EXPECT_EQ(f.password, "x");

    // The prefix is case-sensitive; anything else resets the form.
    f = wifi("Lab", "pw", true, 2);
    EXPECT_FALSE(readWifiPayload("wifi:S:Lab;;", f));
    EXPECT_TRUE(f.ssid.isEmpty());
    EXPECT_TRUE(f.password.isEmpty());
    EXPECT_FALSE(f.hidden);
    EXPECT_EQ(f.authIndex, 0);
}

TEST(BarcodePayloads, ContactReadBackSplitsTheNameAtTheComma)
{
    ContactPayloadFields f;
    f.firstName = "keep";
    f.email = "kept@example.org";
    // Without a comma the whole N value is the last name, and the first name is not cleared.
    EXPECT_TRUE(readContactPayload("MECARD:N:Lee;TEL:1;;", f));
    EXPECT_EQ(f.lastName, "Lee");
    EXPECT_EQ(f.firstName, "keep");
    EXPECT_EQ(f.phone, "1");
    EXPECT_EQ(f.email, "kept@example.org");

    // A comma inside a name splits it again.
    EXPECT_TRUE(readContactPayload("MECARD:N:Lee,Ann,Jr;NOTE:a;URL:u;ADR:x;EMAIL:e;;", f));
    // The third piece "Jr" is dropped. The parts after N stand in another order than the builder
    // writes, and the reader takes them all the same.
    EXPECT_EQ(f.lastName, "Lee");
    EXPECT_EQ(f.firstName, "Ann");
    EXPECT_EQ(f.note, "a");
    EXPECT_EQ(f.url, "u");
    EXPECT_EQ(f.address, "x");
    EXPECT_EQ(f.email, "e");

    EXPECT_FALSE(readContactPayload("WIFI:S:Lab;;", f));
    EXPECT_TRUE(f.firstName.isEmpty());
    EXPECT_TRUE(f.lastName.isEmpty());
    EXPECT_TRUE(f.url.isEmpty());
}

TEST(BarcodePayloads, BuiltPayloadsReadBackIntoTheSameFields)
{
    // The kind is one that writes its password; an open network would lose it and could not come
    // back equal.
    const WifiPayloadFields w = wifi(QString::fromUtf8("Caf\xc3\xa9"), "pw", true, 1);
    WifiPayloadFields wr;
    ASSERT_TRUE(readWifiPayload(buildWifiPayload(w).value(), wr));
    EXPECT_EQ(wr.ssid, w.ssid);
    EXPECT_EQ(wr.password, w.password);
    EXPECT_EQ(wr.hidden, w.hidden);
    EXPECT_EQ(wr.authIndex, w.authIndex);
    // Building again gives the same bytes, so reading a payload into a form and writing it out
    // does not alter it.
    EXPECT_EQ(buildWifiPayload(wr).value(), buildWifiPayload(w).value());

    ContactPayloadFields c;
    c.firstName = "Ann";
    c.lastName = "Lee";
    c.phone = "5";
    c.url = "u";
    ContactPayloadFields cr;
    ASSERT_TRUE(readContactPayload(buildContactPayload(c).value(), cr));
    EXPECT_EQ(cr.firstName, c.firstName);
    EXPECT_EQ(cr.lastName, c.lastName);
    EXPECT_EQ(cr.phone, c.phone);
    EXPECT_EQ(cr.url, c.url);
    EXPECT_TRUE(cr.address.isEmpty());
}

} // namespace
