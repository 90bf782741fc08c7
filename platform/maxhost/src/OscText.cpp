/*
 * Decodes a packet by recursive descent: oscPacketToText hands the bytes to element, which either
 * walks a bundle and calls itself on the parts or passes the bytes to message. Both read
 * big-endian fields through a Reader, which checks the remaining length before it touches the
 * data. The first failure sets the error text and returns false up through the nested calls, so
 * decoding stops there.
 */
#include "OscText.h"

#include <charconv>
#include <cstring>

namespace maxhost {

namespace {

// The outermost bundle has depth 0, so 16 levels are accepted and a seventeenth is refused; this
// bounds the recursion in element, whose depth the packet decides.
constexpr int kMaxBundleDepth = 16;

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t remaining() const { return size_ - pos_; }

  bool string(std::string& out) {
    const void* end = std::memchr(data_ + pos_, 0, remaining());
    if (end == nullptr) return false;
    std::size_t length = std::size_t(static_cast<const std::uint8_t*>(end) - (data_ + pos_));
    // The closing zero counts and the total is rounded up to a multiple of 4: length 3 takes (3 +
    // 4) & ~3 = 4 bytes, length 4 takes 8.
    std::size_t padded = (length + 4) & ~std::size_t(3);
    if (padded > remaining()) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += padded;
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (remaining() < 4) return false;
    v = (std::uint32_t(data_[pos_]) << 24) | (std::uint32_t(data_[pos_ + 1]) << 16) |
        (std::uint32_t(data_[pos_ + 2]) << 8) | std::uint32_t(data_[pos_ + 3]);
    pos_ += 4;
    return true;
  }
  bool u64(std::uint64_t& v) {
    std::uint32_t hi = 0, lo = 0;
    if (!u32(hi) || !u32(lo)) return false;
    v = (std::uint64_t(hi) << 32) | lo;
    return true;
  }
  bool skip(std::size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

std::string quotedText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') {
      out += ' ';
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool message(const std::uint8_t* data, std::size_t size, std::vector<std::string>& lines,
             std::string& error) {
  Reader r(data, size);
  std::string address;
  if (!r.string(address) || address.empty() || address[0] != '/') {
    error = "invalid OSC message address";
    return false;
  }
  std::string tags;
  if (r.remaining() == 0) {
    lines.push_back(address);
    return true;
  }
  if (!r.string(tags) || tags.empty() || tags[0] != ',') {
    error = "invalid OSC type tags in " + address;
    return false;
  }
  std::string line = address;
  for (std::size_t i = 1; i < tags.size(); ++i) {
    std::string text;
    std::uint32_t u = 0;
    std::uint64_t w = 0;
    bool ok = true;
    switch (tags[i]) {
      // A failed read leaves the value at 0 and still makes a text; the check of ok after the
      // switch keeps it out of the output.
      case 'i': ok = r.u32(u); text = std::to_string(std::int32_t(u)); break;
      case 'h': ok = r.u64(w); text = std::to_string(std::int64_t(w)); break;
      case 'f': {
        ok = r.u32(u);
        float f;
        std::memcpy(&f, &u, sizeof f);
        text = oscFloatText(f);
        break;
      }
      case 'd': {
        ok = r.u64(w);
        double d;
        std::memcpy(&d, &w, sizeof d);
        text = oscFloatText(d);
        break;
      }
      case 's':
        ok = r.string(text);
        if (ok) text = quotedText(text);
        break;
      case 'S':
        ok = r.string(text);
        text.clear();
        break;
      case 'b':
        // The count excludes the padding: a count of 5 skips 8 bytes, so the next argument is read
        // from its own start.
        ok = r.u32(u) && r.skip((std::size_t(u) + 3) & ~std::size_t(3));
        break;
      case 'T': text = "true"; break;
      case 'F': text = "false"; break;
      case 'N': case 'I': case '[': case ']': break;
      // These print as empty, yet their bytes must be consumed or the arguments after them would
      // be read from the wrong position.
      case 'c': case 'r': case 'm': ok = r.u32(u); break;
      case 't': ok = r.u64(w); break;
      default:
        error = std::string("unknown OSC type tag '") + tags[i] + "' in " + address;
        return false;
    }
    if (!ok) {
      error = "truncated OSC arguments in " + address;
      return false;
    }
    // An empty text still gets its separator, so tags ",Ni" with the value 5 give two spaces
    // between address and 5; only spaces at the end are removed below.
    line += ' ';
    line += text;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  lines.push_back(line);
  return true;
}

bool element(const std::uint8_t* data, std::size_t size, std::vector<std::string>& lines,
             std::string& error, int depth) {
  // The 8 bytes compared include the literal's closing zero, so reading the tag string below
  // cannot fail.
  if (size >= 8 && std::memcmp(data, "#bundle", 8) == 0) {
    if (depth >= kMaxBundleDepth) {
      error = "OSC bundles nested too deeply";
      return false;
    }
    Reader r(data, size);
    std::string tag;
    std::uint64_t timeTag = 0;
    r.string(tag);
    if (!r.u64(timeTag)) {
      error = "truncated OSC bundle";
      return false;
    }
    while (r.remaining() > 0) {
      std::uint32_t length = 0;
      if (!r.u32(length) || length % 4 != 0 || length > r.remaining()) {
        error = "invalid OSC bundle element size";
        return false;
      }
      // remaining() already excludes the length field just read: for the first element that is 8
      // bytes of tag, 8 of time tag and 4 of length, hence data + 20.
      const std::uint8_t* at = data + (size - r.remaining());
      if (!element(at, length, lines, error, depth + 1)) return false;
      r.skip(length);
    }
    return true;
  }
  if (size % 4 != 0) {
    error = "OSC packet size is not a multiple of 4";
    return false;
  }
  return message(data, size, lines, error);
}

} // namespace

std::string oscFloatText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  bool letter = false;
  for (char c : text) letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // A letter means an exponent, inf or nan: 1e-7 first gives "1e-07" and is then written again as
  // "0.000000".
  if (letter) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // A large magnitude such as 1e100 also ends here, since its fixed form does not fit the 64
    // characters; the exponent form is returned instead.
    if (result.ec != std::errc()) return text; // inf and nan have no fixed form
    text.assign(buffer, result.ptr);
  }
  return text;
}

bool oscPacketToText(const std::uint8_t* data, std::size_t size, std::vector<std::string>& lines,
                     std::string& error) {
  if (data == nullptr || size == 0) {
    error = "empty OSC packet";
    return false;
  }
  return element(data, size, lines, error, 0);
}

} // namespace maxhost
