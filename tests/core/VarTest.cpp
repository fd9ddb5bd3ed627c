/*
 * Exercises the Var value container through its public calls. A fresh Var is untyped, and the
 * first typed write, Add, value name or declaration fixes its type for good. Later writes of
 * another type are refused and leave the values and the changed mark alone. Indexed setters only
 * replace existing items, except that index 0 appends to an empty array. Reads out of range or in
 * the wrong type give neutral values: 0, 0.0f, false, or the shared empty String. The tests also
 * cover text conversion, value-name lists that equal declarations share, owner registration
 * through the Declare helpers, and the saturating double-to-int conversions.
 */
#include "core/Var.h"
#include "core/Element.h"
#include "core/NumberConversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

TEST(Var, FreshVariableIsUntypedLinearSavedAndEmpty) {
    Var v;
    // The flags are compared with == rather than HasFlag, so the default must be exactly these
    // three bits and no others.
    EXPECT_EQ(v.flags, Var::kUntyped | Var::kHintLinear | Var::kSaved);
    EXPECT_EQ(v.GetType(), kVarNone);
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.owner, nullptr);
}

TEST(Var, FirstWriteFixesTheTypeForGood) {
    Var v;
    EXPECT_TRUE(v.SetFirstFloat(1.5f));
    EXPECT_EQ(v.GetType(), kVarFloat);
    EXPECT_FALSE(v.HasFlag(Var::kUntyped));
    // The Var is now float, so the int write is refused and reading it back as an int gives the
    // neutral 0, while the float item keeps 1.5.
    EXPECT_FALSE(v.SetInt(0, 3));
    EXPECT_EQ(v.GetInt(0), 0);
    EXPECT_FLOAT_EQ(v.GetFloat(0), 1.5f);
    EXPECT_FALSE(v.AddString("x"));
    EXPECT_EQ(v.GetCount(), 1);
    // The reference is compared by address: a mismatched or missing item hands back the single
    // shared empty String, not a copy.
    EXPECT_EQ(&v.GetString(0), &String::EmptyString());
}

TEST(Var, TypeIsFixedEvenWhenTheIndexFails) {
    Var v;
    // Index 2 on an empty array is refused because only index 0 may append, yet the attempt has
    // already fixed the type to int.
    EXPECT_FALSE(v.SetInt(2, 7));
    EXPECT_EQ(v.GetType(), kVarInt);
    EXPECT_FALSE(v.SetFloat(0, 1.0f));
}

TEST(Var, IndexedWritesNeverGrowTheArray) {
    Var v;
    EXPECT_TRUE(v.SetFloat(0, 4.0f)); // empty: index 0 appends
    EXPECT_TRUE(v.AddFloat(5.0f));
    EXPECT_TRUE(v.AddFloat(6.0f));
    // With three items, only indices 0 to 2 are valid, so 3 and -1 both fail and the count stays
    // at 3.
    EXPECT_FALSE(v.SetFloat(3, 1.0f));
    EXPECT_FALSE(v.SetFloat(-1, 1.0f));
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_TRUE(v.SetFloat(2, 9.0f));
    EXPECT_FLOAT_EQ(v.GetFloat(2), 9.0f);
    EXPECT_FLOAT_EQ(v.GetFloat(3), 0.0f);
}

TEST(Var, WritesSetChangedAndKeepHints) {
    Var v;
    // Setting the angle hint replaces the default linear hint rather than adding to it, as the
    // next checks show.
    v.SetHint(Var::kHintAngle);
    v.SetFirstFloat(3.0f);
    EXPECT_TRUE(v.IsChanged());
    EXPECT_TRUE(v.HasFlag(Var::kHintAngle));
    EXPECT_FALSE(v.HasFlag(Var::kHintLinear));
    v.ClearChanged();
    EXPECT_FALSE(v.SetInt(0, 1)); // refused writes leave the mark clear
    EXPECT_FALSE(v.IsChanged());
}

TEST(Var, CopyFromNeedsEqualCountsAndReadsInOwnType) {
    Var two, three, ints;
    two.AddFloat(1);
    two.AddFloat(2);
    three.AddFloat(7);
    three.AddFloat(8);
    three.AddFloat(9);
    // The counts differ (2 against 3), so nothing is copied and the first item keeps its 1.0.
    EXPECT_FALSE(two.CopyFrom(three));
    EXPECT_FLOAT_EQ(two.GetFloat(0), 1.0f);

    ints.AddInt(5);
    ints.AddInt(6);
    // Both hold two items, so the copy goes ahead, but the float target reads the int source in
    // its own type and gets 0.0f for each item.
    EXPECT_TRUE(two.CopyFrom(ints)); // a type mismatch copies neutral values
    EXPECT_FLOAT_EQ(two.GetFloat(0), 0.0f);
    EXPECT_FLOAT_EQ(two.GetFloat(1), 0.0f);
}

TEST(Var, ClearKeepsTheTypeAndDropsValueNames) {
    Var v;
    // A value name fixes the type to int on an untyped Var. The same name again is refused even
    // with another value.
    EXPECT_TRUE(v.AddValueName("BlockCopy", 0));
    EXPECT_FALSE(v.AddValueName("BlockCopy", 1));
    EXPECT_EQ(v.GetType(), kVarInt);
    v.AddInt(3);
    // Clear drops the items and the value names but keeps the int type, so a string can still not
    // be added afterwards.
    v.Clear();
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_TRUE(v.ValueNames().empty());
    EXPECT_EQ(v.GetType(), kVarInt);
    EXPECT_FALSE(v.AddString("no"));

    Var s;
    EXPECT_TRUE(s.AddString("a"));
    EXPECT_FALSE(s.AddValueName("x", 1));
}

TEST(Var, TextFormsReadAndWrite) {
    Var b, i, f, s;
    b.AddBool(false);
    i.AddInt(5);
    f.AddFloat(1.0f);
    s.AddString("");

    // Bool text is case-sensitive: only the exact lowercase word is accepted, and a refused text
    // leaves false in place.
    EXPECT_FALSE(b.SetItemFromText(0, "True"));
    EXPECT_FALSE(b.GetBool(0));
    EXPECT_TRUE(b.SetItemFromText(0, "true"));
    EXPECT_STREQ(b.ItemText(0).CStr(), "true");

    // Int text takes its leading digits and ignores the rest. Text with no digits is refused and
    // keeps 12. Text beyond the int range saturates to 2147483647.
    EXPECT_TRUE(i.SetItemFromText(0, "12abc"));
    EXPECT_EQ(i.GetInt(0), 12);
    EXPECT_FALSE(i.SetItemFromText(0, "abc"));
    EXPECT_EQ(i.GetInt(0), 12);
    EXPECT_TRUE(i.SetItemFromText(0, "99999999999"));
    EXPECT_EQ(i.GetInt(0), INT32_MAX);
    EXPECT_STREQ(i.ItemText(0).CStr(), "2147483647");

    EXPECT_FALSE(f.SetItemFromText(0, "abc"));
    EXPECT_FLOAT_EQ(f.GetFloat(0), 1.0f);
    EXPECT_TRUE(f.SetItemFromText(0, "-2e3"));
    EXPECT_FLOAT_EQ(f.GetFloat(0), -2000.0f);
    EXPECT_TRUE(f.SetItemFromText(0, "1"));
    // Floats are printed with six decimals, so 1 comes back as 1.000000.
    EXPECT_STREQ(f.ItemText(0).CStr(), "1.000000");

    // String items take the text verbatim, spaces and '=' included. Reading past the end gives
    // empty text.
    EXPECT_TRUE(s.SetItemFromText(0, "a = b"));
    EXPECT_STREQ(s.ItemText(0).CStr(), "a = b");
    EXPECT_TRUE(s.ItemText(5).Empty());
}

TEST(Var, DeclarationsRegisterOnceWithTheOwner) {
    Element element;
    Var speed, again, empty, link;
    // Count 3 fills every item with the default 2.5, sets the owner, marks the Var changed, keeps
    // the linear hint and registers it under its name on the element.
    EXPECT_TRUE(DeclareFloat("Speed", speed, 3, &element, 2.5f));
    EXPECT_EQ(speed.owner, &element);
    EXPECT_EQ(speed.GetCount(), 3);
    EXPECT_FLOAT_EQ(speed.GetFloat(2), 2.5f);
    EXPECT_TRUE(speed.IsChanged());
    EXPECT_TRUE(speed.HasFlag(Var::kHintLinear));
    EXPECT_EQ(element.FindProperty("Speed"), &speed);

    // The element already has a property named Speed, so this declaration is refused before the
    // Var gets an owner.
    EXPECT_FALSE(DeclareInt("Speed", again, 1, &element, 0));
    EXPECT_EQ(again.owner, nullptr);

    // A zero count still succeeds and fixes the type, leaving an empty int array.
    EXPECT_TRUE(DeclareInt("Nothing", empty, 0, &element, 9));
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetType(), kVarInt);

    EXPECT_TRUE(DeclareNamedString("HintEmitter", link, 2, &element));
    // Named strings are filled from the declared name, here HintEmitter giving hint_emitter.
    EXPECT_STREQ(link.GetString(1).CStr(), "hint_emitter");
}

TEST(Var, ArraysGrowPastTheInlineItemAndClearStartsOver) {
    Var strings;
    // Nine strings push the array well past its first item, and every one must read back in order.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(strings.AddString(std::to_string(i).c_str()));
    }
    EXPECT_EQ(strings.GetCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(strings.GetString(i).CStr(), std::to_string(i).c_str());
    }
    strings.Clear();
    EXPECT_EQ(strings.GetCount(), 0);
    // After Clear the count is 0 again, so writing the first item appends, while index 1 is past
    // the end.
    EXPECT_TRUE(strings.SetFirstString("again"));
    EXPECT_FALSE(strings.SetString(1, "past the end"));
    EXPECT_STREQ(strings.FirstString().CStr(), "again");

    Var floats;
    floats.AddFloat(1.0f);
    EXPECT_TRUE(floats.SetFloat(0, 2.0f));
    floats.AddFloat(3.0f);
    floats.AddFloat(4.0f);
    EXPECT_FLOAT_EQ(floats.GetFloat(0), 2.0f);
    EXPECT_FLOAT_EQ(floats.GetFloat(2), 4.0f);
    // The item after the last one reads as 0.0f rather than a stale value.
    EXPECT_FLOAT_EQ(floats.GetFloat(3), 0.0f);
}

TEST(Var, EqualValueNameDeclarationsShareOneListAndDifferentOnesDoNot) {
    Var a, b, c;
    for (Var* v : {&a, &b, &c}) {
        EXPECT_TRUE(v->AddValueName("Off", 0));
        EXPECT_TRUE(v->AddValueName("On", 1));
    }
    EXPECT_TRUE(c.AddValueName("Auto", 2));
    // a and b declared the same names with the same values, so they point at one shared list,
    // compared by address.
    EXPECT_EQ(&a.ValueNames(), &b.ValueNames());
    ASSERT_EQ(a.ValueNames().size(), 2u);
    ASSERT_EQ(c.ValueNames().size(), 3u);
    EXPECT_STREQ(c.ValueNames()[2].name.CStr(), "Auto");
    EXPECT_EQ(c.ValueNames()[2].value, 2);
    // A name with another value is another list; a repeated name is refused.
    EXPECT_TRUE(b.AddValueName("Auto", 3));
    EXPECT_EQ(b.ValueNames()[2].value, 3);
    EXPECT_EQ(a.ValueNames().size(), 2u);
    EXPECT_FALSE(a.AddValueName("On", 5));
    // Clearing a releases only a's hold on the list. b's separate list still has its three
    // entries.
    a.Clear();
    EXPECT_TRUE(a.ValueNames().empty());
    EXPECT_EQ(b.ValueNames().size(), 3u);
}

TEST(NumberConversion, ValuesBeyondTheIntegersSaturateAndNaNGivesZero) {
    // SaturatedInt truncates toward zero (-2.75 gives -2). It pins values beyond the int32 range,
    // infinities included, to INT32_MAX or INT32_MIN, and maps NaN to 0.
    EXPECT_EQ(SaturatedInt(-2.75), -2);
    EXPECT_EQ(SaturatedInt(2147483646.9), 2147483646);
    EXPECT_EQ(SaturatedInt(2147483647.5), INT32_MAX);
    EXPECT_EQ(SaturatedInt(-2147483648.9), INT32_MIN);
    EXPECT_EQ(SaturatedInt(1.0e300), INT32_MAX);
    EXPECT_EQ(SaturatedInt(-std::numeric_limits<double>::infinity()), INT32_MIN);
    EXPECT_EQ(SaturatedInt(std::nan("")), 0);
    // ClampedInt maps NaN to the lower bound, 5 here, and limits 1e20 to the upper bound 3.
    // SaturatedFloor rounds down, so -0.5 gives -1.
    EXPECT_EQ(ClampedInt(std::nan(""), 5, 9), 5);
    EXPECT_EQ(ClampedInt(1.0e20, -3, 3), 3);
    EXPECT_EQ(SaturatedFloor(-0.5), -1);
}
