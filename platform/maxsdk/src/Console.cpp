// Console posts and the line sink that prints them with the outlet messages.
#include "Runtime.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

struct Output {
  std::mutex mutex;
  maxsdk::host::LineSink sink;
};

Output& output() {
  static Output* instance = new Output;
  return *instance;
}

// Numbers are formatted in the C locale whatever the process locale says.
locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

const char* kindWord(maxsdk::PostKind kind) {
  switch (kind) {
    case maxsdk::PostKind::Post: return "post";
    case maxsdk::PostKind::Warn: return "warn";
    case maxsdk::PostKind::Error: return "error";
    case maxsdk::PostKind::Bug: return "bug";
  }
  return "post";
}

} // namespace

namespace maxsdk {

std::string vformat(const char* fmt, va_list args) {
  if (fmt == nullptr) return "(null format)";
  locale_t previous = uselocale(cLocale());
  char buffer[1024];
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
  va_end(copy);
  std::string text;
  if (length < 0) {
    text = "(format error)";
  } else if (size_t(length) < sizeof buffer) {
    text.assign(buffer, size_t(length));
  } else {
    text.resize(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(size_t(length));
  }
  uselocale(previous);
  return text;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  return text;
}

void postLine(PostKind kind, const void* object, const std::string& text) {
  std::string line = kindWord(kind);
  line += ' ';
  line += classNameOf(object);
  line += ": ";
  line += text;
  host::emitLine(line);
}

void runtimeError(const void* object, const char* caller, const std::string& text) {
  postLine(PostKind::Error, isLive(object) ? object : nullptr, std::string(caller) + ": " + text);
}

} // namespace maxsdk

namespace maxsdk::host {

void setLineSink(LineSink sink) {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  o.sink = std::move(sink);
}

void emitLine(std::string_view line) {
  Output& o = output();
  std::lock_guard lock(o.mutex);
  if (o.sink) {
    o.sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

} // namespace maxsdk::host

namespace {

void postVa(maxsdk::PostKind kind, const void* x, const char* caller, const char* fmt, va_list args) {
  if (x != nullptr && !maxsdk::isLive(x)) {
    maxsdk::runtimeError(nullptr, caller, "not a live object; posting without it");
    x = nullptr;
  }
  maxsdk::postLine(kind, x, maxsdk::vformat(fmt, args));
}

} // namespace

extern "C" {

void post(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, nullptr, "post", fmt, args);
  va_end(args);
}

void cpost(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, nullptr, "cpost", fmt, args);
  va_end(args);
}

void object_post(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Post, x, "object_post", fmt, args);
  va_end(args);
}

void object_warn(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Warn, x, "object_warn", fmt, args);
  va_end(args);
}

void object_error(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Error, x, "object_error", fmt, args);
  va_end(args);
}

void object_error_obtrusive(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Error, x, "object_error_obtrusive", fmt, args);
  va_end(args);
}

void object_bug(void* x, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  postVa(maxsdk::PostKind::Bug, x, "object_bug", fmt, args);
  va_end(args);
}

void postatom(const t_atom* a) {
  if (a == nullptr) {
    maxsdk::runtimeError(nullptr, "postatom", "null atom");
    return;
  }
  maxsdk::postLine(maxsdk::PostKind::Post, nullptr, maxsdk::host::formatAtom(*a));
}

void postargs(long ac, const t_atom* av) {
  if (ac > 0 && av == nullptr) {
    maxsdk::runtimeError(nullptr, "postargs", "null atoms");
    return;
  }
  maxsdk::postLine(maxsdk::PostKind::Post, nullptr, maxsdk::host::formatAtoms(ac, av));
}

} // extern "C"
