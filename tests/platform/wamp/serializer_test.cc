/*
 * Pins down the JSON text form of WAMP messages in both directions, together with the bounded JSON
 * parser and the Base64 functions beneath it. Encoding is compared as exact text, key order
 * included. Decoding is checked through decode, which gives a message or nothing, and through
 * read, which also tells the refusal and whether the nesting was too deep. Most tests run a table
 * of cases through one serializer and name the failing case in the output.
 */
#include <gtest/gtest.h>

#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/serializer.h"

namespace mensalo::wamp {
namespace {

TEST(WampWireForm, HelloIsExactlyTheAnnouncedText) {
  JsonSerializer s;
  EXPECT_EQ(
      s.encode(helloMessage("mensalo", "4711")),
      R"([1,"mensalo",{"roles":{"caller":{"features":{"call_canceling":false,"call_timeout":false,)"
      R"("caller_identification":true,"payload_passthru_mode":true,"progressive_call_results":true}},)"
      R"("callee":{"features":{"caller_identification":true,"call_trustlevels":false,)"
      R"("pattern_based_registration":false,"shared_registration":false,"call_timeout":false,)"
      R"("call_canceling":false,"progressive_call_results":true,"payload_passthru_mode":true}},)"
      R"("subscriber":{"features":{"call_timeout":false,"call_canceling":false,)"
      R"("progressive_call_results":false,"payload_passthru_mode":true,"subscription_revocation":true}},)"
      R"("publisher":{"features":{"publisher_identification":true,"subscriber_blackwhite_listing":true,)"
      R"("publisher_exclusion":true,"payload_passthru_mode":true}}},"authid":"4711","authmethods":["wampcra"]}])");
}

struct EncodeCase {
  const char* name;
  Json message;
  const char* text;
};

TEST(WampWireForm, OutgoingMessages) {
  Json nested = Json{{"file", binaryValue({0x00, 0x01})}};
  Json payload = binaryValue({0x25, 0x50, 0x44, 0x46, 0x2D});
  // Null arguments at the end are left out, but keyword arguments need an empty list before them
  // to keep their position. An empty keyword map differs from null: it is still written as {}. An
  // own payload takes the place of the argument list.
  const EncodeCase cases[] = {
      {"call without arguments", callMessage(1, "p.x", nullptr, nullptr), R"([48,1,{},"p.x"])"},
      {"call with empty keyword map", callMessage(2, "p.x", nullptr, Json::object()),
       R"([48,2,{},"p.x",[],{}])"},
      {"call with keyword arguments", callMessage(3, "p.x", nullptr, Json{{"a", 1}}),
       R"([48,3,{},"p.x",[],{"a":1}])"},
      {"call with arguments only", callMessage(4, "p.x", Json::array({1, "b"}), nullptr),
       R"([48,4,{},"p.x",[1,"b"]])"},
      {"bytes at depth", callMessage(5, "p.x", nullptr, nested),
       R"([48,5,{},"p.x",[],{"file":"\\u0000AAE="}])"},
      {"own payload", callMessage(6, "p.x", nullptr, nullptr, &payload),
       R"([48,6,{},"p.x","\\u0000JVBERi0="])"},
      {"goodbye", goodbyeMessage(),
       R"([6,{"message":"Regular closing"},"wamp.error.goodbye_and_out"])"},
  };
  JsonSerializer s;
  for (const auto& c : cases)
    EXPECT_EQ(s.encode(c.message), c.text) << c.name;
}

// Byte strings are recognised as a payload of their own and at depth inside arguments. The index
// of the payload depends on the type: 3 in a RESULT (50), 4 in an EVENT (36), 5 in an ERROR (8).
TEST(WampWireForm, IncomingBinaryPayloads) {
  JsonSerializer s;
  auto own = s.decode(R"([50,1,{},"\\u0000JVBERi0="])");
  ASSERT_TRUE(own);
  ASSERT_TRUE((*own)[3].is_binary());
  EXPECT_EQ(bytesOf((*own)[3]), (Bytes{0x25, 0x50, 0x44, 0x46, 0x2D}));

  auto inArgs = s.decode(R"([50,1,{},["\\u0000AAE="],{"deep":[{"x":"\\u0000AAE="}]}])");
  ASSERT_TRUE(inArgs);
  ASSERT_TRUE((*inArgs)[3][0].is_binary());
  EXPECT_EQ(bytesOf((*inArgs)[3][0]), (Bytes{0x00, 0x01}));
  EXPECT_TRUE((*inArgs)[4]["deep"][0]["x"].is_binary());

  auto event = s.decode(R"([36,5,6,{},"\\u0000AAE="])");
  ASSERT_TRUE(event);
  EXPECT_TRUE((*event)[4].is_binary());
  auto error = s.decode(R"([8,48,1,{},"app.error",["\\u0000AAE="]])");
  ASSERT_TRUE(error);
  EXPECT_TRUE((*error)[5][0].is_binary());
}

TEST(WampWireForm, StringsThatAreNoPayloadStayStrings) {
  JsonSerializer s;
  const char* texts[] = {
      R"([50,1,{},["\u0000AAE="]])",          // the single character U+0000 is not the marker
      R"([50,1,{},["\\u0000not base64!"]])",  // marker with broken Base64
      R"([50,1,{},["\\u0000AAE"]])",          // marker with Base64 missing its padding
      R"([50,1,{},["plain"]])",
  };
  for (const char* text : texts) {
    auto m = s.decode(text);
    ASSERT_TRUE(m) << text;
    EXPECT_TRUE((*m)[3][0].is_string()) << text;
  }
  // A broken payload in place of the argument list stays a string as well, and the message is
  // still accepted.
  auto own = s.decode(R"([50,1,{},"\\u0000%%%%"])");
  ASSERT_TRUE(own);
  EXPECT_TRUE((*own)[3].is_string());
}

TEST(WampWireForm, MalformedTextsAreRejected) {
  JsonSerializer s;
  const char* texts[] = {
      "",
      "not json",
      "{}",
      "[]",
      R"(["x"])",
      R"([2,"id",{}])",        // WELCOME with a text id
      R"([2,0,{}])",           // ids start at 1
      R"([50,1])",             // RESULT without details
      R"([50,1,{},{"a":1}])",  // keyword map without argument list
      R"([33,1])",             // SUBSCRIBED without subscription
      R"([35,7,-1])",          // the backend's form needs the application's serializer
      R"([8,48,1,{}])",        // ERROR without URI
      R"([3,"reason",{}])",    // ABORT with swapped elements
  };
  for (const char* text : texts)
    EXPECT_FALSE(s.decode(text)) << text;
  EXPECT_TRUE(s.decode(R"([35,7])"));
  EXPECT_TRUE(s.decode(R"([35,7,{}])"));
  // Request id 0 is allowed here, unlike the id in WELCOME above: WAMP uses it when the router
  // itself revokes a subscription, which the details then name.
  EXPECT_TRUE(s.decode(R"([35,0,{"subscription":3}])"));
  EXPECT_TRUE(s.decode(R"([99,"anything"])"));  // unknown type codes pass to be ignored
}

// A refused text ends the connection, so the refusal says why; a type code beyond those a message
// can have is no refusal: it is ignored like every unknown type.
TEST(WampWireForm, ARefusedTextSaysWhy) {
  JsonSerializer s;
  const std::string notJson = "that is not valid JSON";
  const std::string wrongResult = "of type 50 in a form WAMP does not allow";
  struct Case {
    std::string text;
    std::string refusal;
    bool message;
  };
  // An empty refusal does not imply a message: 4294967346 is 2^32 + 50, which is ignored without
  // either. The request id 18446744073709551616 is 2^64, one more than 64 bits hold, so the RESULT
  // is malformed. The last text is also unbalanced, yet the nesting is what gets reported.
  const Case cases[] = {
      {"[50,1,{}]", "", true},
      {R"([99,"anything"])", "", true},
      {"[4294967346,1,{}]", "", false},
      {"[-50,1,{}]", "", false},
      {"[50,1,{}", notJson, false},
      {"[50,1,{},[1e400]]", notJson, false},
      {R"([50,1,{},["\ud800"]])", notJson, false},
      {"", notJson, false},
      {"{}", "that is no WAMP message", false},
      {"[]", "that is no WAMP message", false},
      {"[50.0,1,{}]", "that is no WAMP message", false},
      {R"([50,"1",[],{}])", wrongResult, false},
      {"[50,18446744073709551616,{}]", wrongResult, false},
      {"[50," + std::string(300, '[') + "]", "nested deeper than 256 levels", false},
  };
  for (const auto& c : cases) {
    auto decoded = s.read(c.text);
    EXPECT_EQ(decoded.refusal, c.refusal) << c.text;
    EXPECT_EQ(decoded.message.has_value(), c.message) << c.text;
  }
}

// A text of depth levels: an unknown message type holding nested lists.
std::string nested(int depth, const std::string& inner = "") {
  // The message list itself is the first level, so nested(3) gives [99,[[]]]; depth must be at
  // least 1.
  return "[99," + std::string(depth - 1, '[') + inner + std::string(depth - 1, ']') + "]";
}

TEST(WampWireForm, NestingBeyondTheBoundIsRefusedUnparsed) {
  JsonSerializer s;
  const int bound = JsonSerializer::kMaxNesting;
  struct Case {
    const char* name;
    std::string text;
    bool tooDeep;
  };
  // The scan has to follow strings to count rightly. After an escaped quote the string goes on and
  // its brackets do not count; after an escaped backslash the next quote ends it and they do. The
  // unclosed string is invalid JSON, but not too deep.
  const Case cases[] = {
      {"at the bound", nested(bound), false},
      {"one beyond", nested(bound + 1), true},
      {"far beyond, as a result", "[50,1,{},[" + std::string(100000, '[') + "]]", true},
      {"maps count too", "[99," + std::string(bound, '{') + "}", true},
      {"brackets in strings do not count", "[99,\"" + std::string(bound + 1, '[') + "\"]", false},
      {"an escaped quote does not end the string",
       "[99,\"\\\"" + std::string(bound + 1, '[') + "\"]", false},
      {"an escaped backslash does", "[99,\"\\\\\"," + std::string(bound + 1, '['), true},
      {"unclosed string", "[99,\"" + std::string(bound + 1, '['), false},
  };
  for (const auto& c : cases) {
    auto decoded = s.read(c.text);
    EXPECT_EQ(decoded.tooDeep, c.tooDeep) << c.name;
    if (c.tooDeep) {
      EXPECT_FALSE(decoded.message) << c.name;
    }
  }
  EXPECT_TRUE(s.decode(nested(bound)));
  // Deep but bounded payloads still have their byte strings decoded.
  auto deep = s.decode("[50,1,{}," + std::string(bound - 1, '[') + R"("\\u0000AAE=")" +
                       std::string(bound - 1, ']') + "]");
  ASSERT_TRUE(deep);
  const Json* v = &(*deep)[3];
  // The message list and the bound - 1 lists inside it reach the bound exactly; following the
  // first elements leads to the innermost value.
  while (v->is_array())
    v = &(*v)[0];
  EXPECT_TRUE(v->is_binary());
}

TEST(WampWireForm, BoundedParseOfOutsideJson) {
  EXPECT_EQ(parseBoundedJson(R"({"a":[1,{"b":null}]})"), (Json{{"a", {1, {{"b", nullptr}}}}}));
  // This text is balanced and valid JSON, so its depth alone gets it discarded; the next one is
  // discarded for its syntax.
  EXPECT_TRUE(parseBoundedJson(std::string(100000, '[') + std::string(100000, ']')).is_discarded());
  EXPECT_TRUE(parseBoundedJson("{").is_discarded());
}

TEST(WampWireForm, TypeCodesBeyondAnIntAreRejected) {
  JsonSerializer s;
  // 2^32 + 48 and 2^32 + 50 would read as CALL and RESULT once narrowed.
  for (const char* text : {"[4294967344]", "[4294967346,1,{}]", "[18446744073709551615]"}) {
    EXPECT_FALSE(s.decode(text)) << text;
  }
  // 2^31 - 1 is the largest 32-bit int, so it passes as an unknown type code, even with no further
  // elements.
  EXPECT_TRUE(s.decode("[2147483647]"));
}

TEST(Base64, RoundTripsEveryLengthAndRejectsBadInput) {
  // Lengths 0 to 7 cover the three padding cases several times. The values start at 250 and wrap,
  // so the seventh byte is 0.
  for (std::size_t n = 0; n < 8; ++n) {
    Bytes b;
    for (std::size_t i = 0; i < n; ++i)
      b.push_back(static_cast<std::uint8_t>(250 + i));
    EXPECT_EQ(base64Decode(base64Encode(b)), b) << n;
  }
  EXPECT_EQ(base64Encode({0x25, 0x50, 0x44, 0x46, 0x2D}), "JVBERi0=");
  // In turn: a lone character, padding before data, padding at the start, a group after the
  // padding, and a character outside the alphabet.
  for (const char* bad : {"A", "AA=A", "=AAA", "AA==AAAA", "AA*A"}) {
    EXPECT_FALSE(base64Decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace mensalo::wamp
