/*
 * Builds OSC packets byte by byte with small encoders that mirror the decoder's reading rules,
 * then compares the decoded lines or the error text. The encoders append to a byte vector, so the
 * order of calls is the order of fields in the packet, and bundle puts finished packets inside one
 * another.
 */
#include "OscText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

void pad(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}
// The zero is added before padding, so a text of 4 characters takes 8 bytes.
void str(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  pad(b);
}
void u32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(std::uint8_t(v >> shift));
}
void f32(Bytes& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  u32(b, v);
}
Bytes bundle(const std::vector<Bytes>& elements) {
  Bytes b;
  str(b, "#bundle");
  // The two words form the 64-bit time tag 1, which OSC defines as "immediately"; the decoder
  // reads past it and prints nothing for it.
  u32(b, 0);
  u32(b, 1);
  for (const Bytes& e : elements) {
    u32(b, std::uint32_t(e.size()));
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// On success the error is reset to an empty string, so one variable can serve several calls.
std::vector<std::string> decode(const Bytes& b, std::string* error = nullptr) {
  std::vector<std::string> lines;
  std::string e;
  bool ok = maxhost::oscPacketToText(b.data(), b.size(), lines, e);
  if (error) *error = ok ? "" : e;
  return lines;
}

TEST(OscText, FloatsUseSixSignificantDigitsOrSixDecimals) {
  struct {
    double value;
    const char* text;
  } cases[] = {{0.5, "0.5"}, {100, "100"}, {1.0 / 3, "0.333333"}, {1.0, "1"}, {1e-7, "0.000000"},
               {0.00001, "0.000010"}, {1234567, "1234567.000000"}, {-2.25, "-2.25"}};
  for (auto& c : cases) EXPECT_EQ(maxhost::oscFloatText(c.value), c.text) << c.value;
}

TEST(OscText, MessagesAndNestedBundles) {
  Bytes a;
  str(a, "/gain");
  str(a, ",fsTFib");
  f32(a, 0.5f);
  str(a, "a\"b\nc");
  // Wraps to 0xFFFFFFFD, which the decoder turns back into -3.
  u32(a, std::uint32_t(-3));
  u32(a, 5); // blob of 5 bytes, padded to 8
  for (int i = 0; i < 8; ++i) a.push_back(0xEE);
  Bytes b;
  str(b, "/b");
  str(b, ",");
  EXPECT_EQ(decode(a), std::vector<std::string>{"/gain 0.5 \"a b\\nc\" true false -3"});
  EXPECT_EQ(decode(bundle({b, bundle({a, b})})),
            (std::vector<std::string>{"/b", "/gain 0.5 \"a b\\nc\" true false -3", "/b"}));
  EXPECT_TRUE(decode(bundle({})).empty());
}

TEST(OscText, MalformedPacketsAreRefusedWithoutReadingPastTheEnd) {
  Bytes truncated;
  str(truncated, "/x");
  str(truncated, ",i");
  Bytes badSize = bundle({});
  // 400 is a multiple of 4, so the element is refused because no bytes follow its size, not for
  // its alignment.
  u32(badSize, 400);
  Bytes unknown;
  str(unknown, "/x");
  str(unknown, ",q");
  Bytes noAddress;
  str(noAddress, "x");
  std::string error;
  for (const Bytes& b : {truncated, badSize, unknown, noAddress}) {
    decode(b, &error);
    EXPECT_FALSE(error.empty());
  }
  decode(truncated, &error);
  EXPECT_EQ(error, "truncated OSC arguments in /x");
  decode(badSize, &error);
  EXPECT_EQ(error, "invalid OSC bundle element size");
}

} // namespace
