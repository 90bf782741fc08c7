/*
 * Carries out the script's view commands on the given object and turns painted pixels into PNG
 * files. Views sit in a list whose positions are the numbers the commands use, so a closed view
 * leaves a null slot behind. For a picture, control goes from the object's paint method through
 * the view's pixels to writePng, which encodes into a replacement file and commits it only once
 * the encoding and the flush have both succeeded.
 */
#include "BoxViews.h"

#include "outsidefiles.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace maxhost {

namespace {

// Each word must be a finite number to its last character, so 1.5x, nan and inf are refused. Empty
// text succeeds without values, which is why the callers check the count themselves. After a
// failure the numbers before the bad word remain in the vector.
bool boxViewNumbers(const std::string& text, std::vector<double>& values) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    values.push_back(v);
  }
  return true;
}

}  // namespace

BoxViews::~BoxViews() { clear(); }

void BoxViews::clear() {
  for (t_object* v : views_)
    if (v != nullptr) maxsdk::host::freePatcherView(v);
  views_.clear();
}

t_object* BoxViews::view(long index, std::string& error) const {
  // The sign is tested before the cast, which would turn a negative index into a huge one. A
  // closed view's null slot is reported like a number that was never given out.
  if (index < 0 || size_t(index) >= views_.size() || views_[size_t(index)] == nullptr) {
    error = "no view " + std::to_string(index) + " (open one with :view)";
    return nullptr;
  }
  return views_[size_t(index)];
}

bool BoxViews::execute(t_object* object, const std::string& command, const std::string& rest, std::string& error) {
  std::istringstream words(rest);
  if (command == ":view") {
    std::string mode;
    words >> mode;
    std::string remaining;
    std::getline(words, remaining);
    std::vector<double> size;
    if ((mode != "locked" && mode != "unlocked") || !boxViewNumbers(remaining, size) ||
        (size.size() != 0 && size.size() != 2)) {
      error = ":view takes locked or unlocked and an optional width and height";
      return false;
    }
    // Fractions are cut off: a width of 800.9 gives 800.
    const int width = size.empty() ? 1600 : int(size[0]), height = size.empty() ? 1600 : int(size[1]);
    // The new view's number is its position in the list. Numbers of closed views are not given out
    // again until clear empties the list.
    views_.push_back(maxsdk::host::newPatcherView(mode == "locked", width, height));
    return true;
  }
  if (command == ":closeview") {
    std::vector<double> n;
    if (!boxViewNumbers(rest, n) || n.size() != 1) {
      error = ":closeview takes a view number";
      return false;
    }
    t_object* v = view(long(n[0]), error);
    if (v == nullptr) return false;
    maxsdk::host::freePatcherView(v);
    // The slot stays, so that later views keep their numbers: with views 0 and 1 open, closing 0
    // leaves the other one as view 1.
    views_[size_t(n[0])] = nullptr;
    return true;
  }
  if (command == ":rect") {
    std::vector<double> r;
    if (!boxViewNumbers(rest, r) || r.size() != 4) {
      error = ":rect takes x, y, width and height";
      return false;
    }
    t_atom atoms[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(&atoms[i], r[size_t(i)]);
    if (object_attr_setvalueof(object, gensym("patching_rect"), 4, atoms) != MAX_ERR_NONE) {
      error = "the object is not a box";
      return false;
    }
    return true;
  }
  if (command == ":paint") {
    std::string file;
    words >> file;
    std::string remaining;
    std::getline(words, remaining);
    std::vector<double> n;
    if (file.empty() || !boxViewNumbers(remaining, n) || n.size() > 1) {
      error = ":paint takes a file and an optional view number";
      return false;
    }
    t_object* v = view(n.empty() ? 0 : long(n[0]), error);
    if (v == nullptr) return false;
    // The paint method has to run first, since the pixels are fetched from the view afterwards.
    if (!maxsdk::host::paintBox(object, v)) {
      error = "the object has no paint method";
      return false;
    }
    t_rect r{};
    jbox_get_rect_for_view(object, v, &r);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    maxsdk::host::patcherViewPixels(v, r, pixels, width, height);
    return writePng(file, pixels, width, height, error);
  }
  if (command == ":mouse") {
    std::string kind;
    words >> kind;
    std::string remaining;
    std::getline(words, remaining);
    std::vector<double> v;
    static const char* const kinds[][2] = {{"down", "mousedown"},   {"drag", "mousedrag"},   {"up", "mouseup"},
                                           {"move", "mousemove"},   {"enter", "mouseenter"}, {"leave", "mouseleave"},
                                           {"wheel", "mousewheel"}, {"doubleclick", "mousedoubleclick"}};
    const char* selector = nullptr;
    for (const auto& k : kinds)
      if (kind == k[0]) selector = k[1];
    // Two to five numbers are x, y, modifiers and the two increments; only wheel may go beyond the
    // third.
    if (selector == nullptr || !boxViewNumbers(remaining, v) || v.size() < 2 || v.size() > 5 ||
        (kind != "wheel" && v.size() > 3)) {
      error = ":mouse takes down|drag|up|move|enter|leave|wheel|doubleclick, x, y, optional modifiers "
              "(and for wheel the two increments)";
      return false;
    }
    t_object* view = nullptr;
    // The newest view that is still open gets the event: the walk goes backwards past closed
    // slots.
    for (auto it = views_.rbegin(); it != views_.rend() && view == nullptr; ++it) view = *it;
    if (view == nullptr) {
      error = "no view (open one with :view)";
      return false;
    }
    method fn = object_getmethod(object, gensym(selector));
    if (fn == nullptr) {
      error = std::string("the object has no ") + selector + " method";
      return false;
    }
    const t_pt pt{v[0], v[1]};
    const long modifiers = v.size() > 2 ? long(v[2]) : 0;
    // The method pointer carries no signature, so each cast must match the arguments the object's
    // method is declared with. A wheel method takes two more doubles than the others.
    if (kind == "wheel") {
      reinterpret_cast<void (*)(void*, t_object*, t_pt, long, double, double)>(fn)(
          object, view, pt, modifiers, v.size() > 3 ? v[3] : 0.0, v.size() > 4 ? v[4] : 0.0);
    } else {
      reinterpret_cast<void (*)(void*, t_object*, t_pt, long)>(fn)(object, view, pt, modifiers);
    }
    return true;
  }
  error = "unknown command " + command;
  return false;
}

namespace {

// The picture encoded into `file`; false when libpng fails.
bool encodePng(FILE* file, const std::vector<std::uint32_t>& pixels, int width, int height) {
  // Without error handlers of our own, libpng reports a failure by jumping back to the setjmp
  // below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Made before setjmp, so that a jump back from libpng does not skip the vector's destructor.
  std::vector<png_byte> row(size_t(width) * 4);
  bool ok = png != nullptr && info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
        const unsigned a = p >> 24;
        for (int c = 0; c < 3; ++c) {
          const unsigned premultiplied = (p >> (16 - 8 * c)) & 0xff;
          // PNG stores colours not multiplied by alpha, so each is divided by it with rounding:
          // alpha 128 and premultiplied 64 give (64 * 255 + 64) / 128 = 128. Alpha 0 would divide
          // by zero and gives black; the cap holds a colour greater than its alpha at 255.
          row[size_t(x) * 4 + size_t(c)] = png_byte(a == 0 ? 0 : std::min(255u, (premultiplied * 255 + a / 2) / a));
        }
        row[size_t(x) * 4 + 3] = png_byte(a);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Reached after success and failure alike, also when one of the two structures could not be
  // made.
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
              std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "nothing to write: the box is empty";
    return false;
  }
  // Written whole beside the target, then renamed over it (an earlier picture goes to the trash).
  outside::Replacement replacement;
  if (!replacement.Begin(path, error)) return false;
  // fclose closes the descriptor it was given, so the stream gets a duplicate and the replacement
  // keeps its own open for Commit.
  const int descriptor = ::dup(replacement.Descriptor());
  FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    if (descriptor >= 0) ::close(descriptor);
    error = replacement.Failure(errno);
    return false;
  }
  const bool encoded = encodePng(file, pixels, width, height);
  // Cleared so that an older error is not taken for one of the flush; the result is saved before
  // fclose can change errno.
  errno = 0;
  const bool flushed = std::fflush(file) == 0;
  const int flushError = errno;
  std::fclose(file);
  if (!encoded) {
    error = "cannot write " + path + " as PNG";
    return false;
  }
  if (!flushed) {
    error = replacement.Failure(flushError != 0 ? flushError : EIO);
    return false;
  }
  return replacement.Commit(error);
}

}  // namespace maxhost
