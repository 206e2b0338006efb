/*
 * Checks the typed reads of MapReader and the identifier fields that AbstractModel merges from a
 * map and writes back. Strict reads give an empty result for a missing or null key and throw
 * TypeError for another type, while tolerant reads give the empty result in both situations. The
 * model tests build on the same rule: a null or missing key leaves a field alone, and a wrong type
 * stops the update where it occurs.
 */
#include <gtest/gtest.h>

#include "src/models/abstract_model.h"
#include "src/models/map_reader.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

TEST(MapReaderTest, MissingAndNullReadAlike) {
  Json map = parse(R"({"a": null})");
  MapReader r(map);
  EXPECT_FALSE(r.text("a"));
  EXPECT_FALSE(r.text("b"));
  EXPECT_FALSE(r.boolean("a"));
  // Maps and lists come back as pointers, so absence is nullptr here and an empty optional for the
  // other reads.
  EXPECT_EQ(r.map("a"), nullptr);
  EXPECT_EQ(r.list("b"), nullptr);
}

TEST(MapReaderTest, StrictReadsRefuseOtherTypes) {
  Json map = parse(R"({"t": "x", "b": true, "i": 3, "f": 3.0, "m": {}, "l": []})");
  MapReader r(map);
  EXPECT_EQ(*r.text("t"), "x");
  EXPECT_EQ(*r.boolean("b"), true);
  EXPECT_EQ(*r.wholeNumber("i"), 3);
  EXPECT_DOUBLE_EQ(*r.number("i"), 3.0);
  EXPECT_DOUBLE_EQ(*r.number("f"), 3.0);
  EXPECT_DOUBLE_EQ(*r.floatingPoint("f"), 3.0);
  // An empty map or list is still present, so the pointer is not null.
  EXPECT_NE(r.map("m"), nullptr);
  EXPECT_NE(r.list("l"), nullptr);

  EXPECT_THROW(r.text("b"), TypeError);
  EXPECT_THROW(r.boolean("t"), TypeError);
  EXPECT_THROW(r.wholeNumber("f"), TypeError);    // 3.0 is no whole number
  EXPECT_THROW(r.floatingPoint("i"), TypeError);  // 3 is no floating-point number
  EXPECT_THROW(r.number("t"), TypeError);
  EXPECT_THROW(r.map("l"), TypeError);
  EXPECT_THROW(r.list("m"), TypeError);
}

TEST(MapReaderTest, TolerantReadsTreatOtherTypesAsMissing) {
  Json map = parse(R"({"t": 5, "n": "5", "b": "yes"})");
  MapReader r(map);
  EXPECT_FALSE(r.tolerantText("t"));
  EXPECT_FALSE(r.tolerantNumber("n"));
  EXPECT_FALSE(r.tolerantBoolean("b"));
  EXPECT_EQ(r.tolerantList("t"), nullptr);
}

// Truncation drops the fraction toward zero, so -3.9 gives -3 and not -4. Values beyond the 64-bit
// signed range are held at its limit instead of wrapping or throwing: 1e300 through
// truncatedNumber, and 2^64 - 1 through wholeNumber.
TEST(MapReaderTest, TruncationTowardZeroAndClamping) {
  Json map = parse(R"({"a": 3.9, "b": -3.9, "c": 1e300, "d": 18446744073709551615})");
  MapReader r(map);
  EXPECT_EQ(*r.truncatedNumber("a"), 3);
  EXPECT_EQ(*r.truncatedNumber("b"), -3);
  EXPECT_EQ(*r.truncatedNumber("c"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(*r.wholeNumber("d"), std::numeric_limits<std::int64_t>::max());
}

TEST(MapReaderTest, RecordListsNeedMapElementsAndTextListsTexts) {
  Json map = parse(R"({"ok": [{"x": 1}], "bad": [{"x": 1}, "no"], "t": ["a", 1]})");
  MapReader r(map);
  auto build = [](const Json& m) { return m.at("x").get<int>(); };
  EXPECT_EQ(r.records<int>("ok", build)->size(), 1u);
  // One element that is no map fails the whole list; the good one before it is not returned.
  EXPECT_THROW(r.records<int>("bad", build), TypeError);
  // The strict read refuses the list because of the 1, while textElements skips that element and
  // keeps "a".
  EXPECT_THROW(r.texts("t"), TypeError);
  EXPECT_EQ(textElements(map["t"]), std::vector<std::string>{"a"});
}

// A list has no keys, and "0" is not taken for an index.
TEST(MapReaderTest, NonObjectReadsAsEmpty) {
  Json list = parse("[1, 2]");
  MapReader r(list);
  EXPECT_FALSE(r.text("0"));
}

TEST(AbstractModelTest, IdentifiersMerge) {
  AbstractModel model;
  model.updateFromMap(parse(R"({"id": "a", "key": "k", "revision": "r", "from": "f", "to": "t"})"));
  // Null does not clear a field, but the empty text further down does replace it.
  model.updateFromMap(parse(R"({"id": null})"));
  EXPECT_EQ(model.id, "a");
  model.updateFromMap(Json::object());
  EXPECT_EQ(model.key, "k");
  EXPECT_EQ(model.to, "t");
  model.updateFromMap(parse(R"({"id": ""})"));
  EXPECT_EQ(model.id, "");
  // The id is now empty and is therefore left out. Comparing the dumped text also fixes the order
  // of the keys.
  EXPECT_EQ(model.toMap().dump(), R"({"key":"k","revision":"r","from":"f","to":"t"})");
}

TEST(AbstractModelTest, WrongTypeFailsAndKeepsEarlierKeys) {
  AbstractModel model;
  EXPECT_THROW(model.updateFromMap(parse(R"({"revision": "r2", "id": 7})")), TypeError);
  EXPECT_FALSE(model.id);
  // "id" is read first, so nothing after it was applied.
  EXPECT_FALSE(model.revision);
  // The update is not undone on failure: id and key come before revision and keep their new
  // values.
  EXPECT_THROW(model.updateFromMap(parse(R"({"id": "a", "key": "b", "revision": 1})")), TypeError);
  EXPECT_EQ(model.id, "a");
  EXPECT_EQ(model.key, "b");
}

TEST(AbstractModelTest, EmptyRecordWritesNoIdentifiers) {
  AbstractModel model;
  model.key = "";
  EXPECT_EQ(model.toMap(), Json::object());
  // Unknown keys are not carried over into the written map.
  model.updateFromMap(parse(R"({"unknown": [1, {"x": 2}]})"));
  EXPECT_EQ(model.toMap(), Json::object());
}

}  // namespace
}  // namespace mensalo
