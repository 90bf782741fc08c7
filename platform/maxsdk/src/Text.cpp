// Message-box text: atoms from text and text from atoms, independent of the process locale.
#include "Runtime.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Kind { Symbol, Long, Float, Dollar, DollarSymbol };

// Integers: [+-]digits. Floats: [+-](digits.[digits] | .digits)[e[+-]digits] or digits e digits.
Kind classify(std::string_view t) {
  if (t.empty()) return Kind::Symbol;
  if (t[0] == '$') {
    bool digits = t.size() > 1;
    for (size_t i = 1; i < t.size(); ++i) digits = digits && isDigit(t[i]);
    return digits ? Kind::Dollar : Kind::DollarSymbol;
  }
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++intDigits;
  bool point = false;
  if (i < t.size() && t[i] == '.') {
    point = true;
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++fracDigits;
  }
  // A digit is needed before or after the point, so "+", "-", "." and "inf" leave here as symbols.
  if (intDigits + fracDigits == 0) return Kind::Symbol;
  bool exponent = false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < t.size() && isDigit(t[j])) ++j, ++expDigits;
    // An e with no digits behind it makes the whole token a symbol, as in "5e".
    if (expDigits == 0) return Kind::Symbol;
    exponent = true;
    i = j;
  }
  if (i != t.size()) return Kind::Symbol;
  return (point || exponent) ? Kind::Float : Kind::Long;
}

double toDouble(std::string_view t) {
  // from_chars takes a leading minus but no leading plus.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(t.data(), t.data() + t.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on overflow: give the infinity or zero it stands for.
    bool negative = !t.empty() && t[0] == '-';
    size_t e = t.find_first_of("eE");
    bool tiny = e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}

// Turns one token into one atom. A literal token skips classify, so a quoted "12" stays a symbol.
// A number too large for a long becomes a float or, behind a dollar sign, a dollar symbol.
t_atom makeAtom(const std::string& token, bool literal) {
  t_atom atom{};
  Kind kind = literal ? Kind::Symbol : classify(token);
  switch (kind) {
    case Kind::Long: {
      std::string_view t = token;
      if (t[0] == '+') t.remove_prefix(1);
      long value = 0;
      auto result = std::from_chars(t.data(), t.data() + t.size(), value);
      if (result.ec == std::errc()) {
        atom_setlong(&atom, value);
      } else {
        atom_setfloat(&atom, toDouble(token)); // beyond 64 bits
      }
      break;
    }
    case Kind::Float: atom_setfloat(&atom, toDouble(token)); break;
    case Kind::Dollar: {
      long value = 0;
      auto result = std::from_chars(token.data() + 1, token.data() + token.size(), value);
      if (result.ec == std::errc()) {
        atom.a_type = A_DOLLAR;
        atom.a_w.w_long = value;
      } else {
        atom.a_type = A_DOLLSYM;
        atom.a_w.w_sym = gensym(token.c_str());
      }
      break;
    }
    case Kind::DollarSymbol:
      atom.a_type = A_DOLLSYM;
      atom.a_w.w_sym = gensym(token.c_str());
      break;
    case Kind::Symbol: atom_setsym(&atom, gensym(token.c_str())); break;
  }
  return atom;
}

// Mirrors parseText: a name needs quotes when reading it back bare would lose it, split it or
// change its type. The empty name would vanish, "a b" would become two atoms and "12" a long. A
// change to the parser's special characters has to be made here too.
bool symbolNeedsQuotes(const char* name) {
  if (*name == '\0') return true;
  for (const char* p = name; *p; ++p) {
    if (isSpace(*p) || *p == ',' || *p == ';' || *p == '"' || *p == '\\') return true;
  }
  return classify(name) != Kind::Symbol;
}

std::string quoted(const char* name) {
  std::string out = "\"";
  for (const char* p = name; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
  return out;
}

} // namespace

namespace maxsdk::host {

// Splits text into atoms, replacing what the vector held. Only an unclosed quote fails: error is
// then set and the vector emptied, so no half-parsed list gets out. On success error is left
// untouched.
bool parseText(std::string_view text, std::vector<t_atom>& atoms, std::string& error) {
  atoms.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    char c = text[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    if (c == ',' || c == ';') {
      t_atom atom{};
      atom.a_type = c == ',' ? A_COMMA : A_SEMI;
      atom.a_w.w_long = 0;
      atoms.push_back(atom);
      ++i;
      continue;
    }
    // A token is joined from plain, quoted and escaped pieces until a bare blank or separator, so
    // 12"3" is the single symbol 123. Its first character is neither of those, so each pass
    // consumes something.
    std::string token;
    bool literal = false; // quoted or escaped parts make a symbol whatever they look like
    while (i < n) {
      c = text[i];
      if (c == '"') {
        literal = true;
        ++i;
        bool closed = false;
        while (i < n) {
          char q = text[i];
          if (q == '\\' && i + 1 < n) {
            token += text[i + 1];
            i += 2;
          } else if (q == '"') {
            ++i;
            closed = true;
            break;
          } else {
            token += q;
            ++i;
          }
        }
        if (!closed) {
          error = "unterminated double quote";
          atoms.clear();
          return false;
        }
      } else if (c == '\\') {
        literal = true;
        if (i + 1 < n) {
          token += text[i + 1];
          i += 2;
        } else {
          token += c;
          ++i;
        }
      } else if (isSpace(c) || c == ',' || c == ';') {
        break;
      } else {
        token += c;
        ++i;
      }
    }
    // The token may be empty here: a pair of quotes with nothing between them still gives the
    // empty symbol.
    atoms.push_back(makeAtom(token, literal));
  }
  return true;
}

std::string formatFloat(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // This overload writes the shortest digits that read back as the same double and adds no
  // terminator; result.ptr marks the end.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Without a point or an exponent the text would read back as a long: 2.0 arrives as "2" and
  // leaves as "2.", while "1e+20" stays.
  if (text.find_first_of(".e") == std::string::npos) text += '.';
  return text;
}

std::string formatAtom(const t_atom& atom) {
  switch (atom.a_type) {
    case A_LONG: return std::to_string(atom.a_w.w_long);
    case A_FLOAT: return formatFloat(atom.a_w.w_float);
    case A_SYM: {
      const char* name = atom.a_w.w_sym ? atom.a_w.w_sym->s_name : "";
      return symbolNeedsQuotes(name) ? quoted(name) : std::string(name);
    }
    case A_OBJ: {
      // The class name is asked for only when isLive accepts the pointer; otherwise the object is
      // written without a name.
      const char* cls = isLive(atom.a_w.w_obj) ? classNameOf(atom.a_w.w_obj) : "";
      return *cls ? std::string("<object ") + cls + ">" : std::string("<object>");
    }
    case A_SEMI: return ";";
    case A_COMMA: return ",";
    case A_DOLLAR: return std::string("$").append(std::to_string(atom.a_w.w_long));
    // Written without quotes, since quotes would make the parser read a plain symbol instead.
    case A_DOLLSYM: return atom.a_w.w_sym ? atom.a_w.w_sym->s_name : "$";
    case A_NOTHING: return "<nothing>";
    default: return std::string("<atom type ").append(std::to_string(atom.a_type)).append(">");
  }
}

std::string formatAtoms(long ac, const t_atom* av) {
  std::string out;
  if (av == nullptr) return out;
  for (long i = 0; i < ac; ++i) {
    if (i) out += ' ';
    out += formatAtom(av[i]);
  }
  return out;
}

} // namespace maxsdk::host

extern "C" {

// Parses into a vector of its own first, so a syntax error leaves the caller's count and array
// alone. On entry *ac is the room in a non-null *av, on success the atom count. Null text counts
// as empty.
t_max_err atom_setparse(long* ac, t_atom** av, const char* parsestr) {
  if (ac == nullptr || av == nullptr) {
    maxsdk::runtimeError(nullptr, "atom_setparse", "null argument");
    return MAX_ERR_INVALID_PTR;
  }
  std::vector<t_atom> atoms;
  std::string error;
  if (!maxsdk::host::parseText(parsestr ? parsestr : "", atoms, error)) {
    maxsdk::runtimeError(nullptr, "atom_setparse", error);
    return MAX_ERR_GENERIC;
  }
  long count = long(atoms.size());
  // An array with enough room is reused; otherwise *av is pointed at a new block, which the caller
  // frees, and the old one is not released here. Even with no atoms, room for one is requested.
  if (*av == nullptr || *ac < count) {
    *av = static_cast<t_atom*>(sysmem_newptr(long(sizeof(t_atom)) * (count ? count : 1)));
    if (*av == nullptr) return MAX_ERR_OUT_OF_MEM;
  }
  if (count) std::memcpy(*av, atoms.data(), sizeof(t_atom) * size_t(count));
  *ac = count;
  return MAX_ERR_NONE;
}

// Writes the atoms as one terminated string, into the caller's buffer when it is large enough,
// else into a new one. *textsize goes in as the room and comes out as the bytes used, terminator
// included: "x 2 3.5" gives 8.
t_max_err atom_gettext(long ac, const t_atom* av, long* textsize, char** text, long) {
  if (textsize == nullptr || text == nullptr || (ac > 0 && av == nullptr)) {
    maxsdk::runtimeError(nullptr, "atom_gettext", "null argument");
    return MAX_ERR_INVALID_PTR;
  }
  std::string out = maxsdk::host::formatAtoms(ac, av);
  long needed = long(out.size()) + 1;
  if (*text == nullptr || *textsize < needed) {
    *text = static_cast<char*>(sysmem_newptr(needed));
    if (*text == nullptr) return MAX_ERR_OUT_OF_MEM;
  }
  std::memcpy(*text, out.c_str(), size_t(needed));
  *textsize = needed;
  return MAX_ERR_NONE;
}

} // extern "C"
