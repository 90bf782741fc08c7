// Symbols: one pointer per text, never freed, shared by every thread.
#include "Runtime.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

struct SymbolTable {
  std::mutex mutex;
  // Keys view the symbol's own name, which lives as long as the table.
  std::unordered_map<std::string_view, t_symbol*> symbols;
};

SymbolTable& table() {
  static SymbolTable* instance = new SymbolTable; // reachable for the whole process
  return *instance;
}

} // namespace

namespace maxsdk {

t_symbol* emptySymbol() {
  static t_symbol* empty = gensym("");
  return empty;
}

} // namespace maxsdk

t_common_symbols_table* _common_symbols = nullptr;

extern "C" {

t_symbol* gensym(const char* s) {
  if (s == nullptr) {
    maxsdk::runtimeError(nullptr, "gensym", "null text");
    s = "";
  }
  SymbolTable& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.symbols.find(std::string_view(s));
  if (it != t.symbols.end()) return it->second;
  size_t length = std::strlen(s);
  char* name = new char[length + 1];
  std::memcpy(name, s, length + 1);
  t_symbol* symbol = new t_symbol{name, nullptr};
  t.symbols.emplace(std::string_view(name, length), symbol);
  return symbol;
}

t_symbol* gensym_tr(const char* s) { return gensym(s); }

t_common_symbols_table* common_symbols_gettable(void) {
  static t_common_symbols_table* symbols = [] {
    auto* t = new t_common_symbols_table;
#define MAXSDK_FILL_COMMON_SYMBOL(member, text) t->member = gensym(text);
    MAXSDK_COMMON_SYMBOLS(MAXSDK_FILL_COMMON_SYMBOL)
#undef MAXSDK_FILL_COMMON_SYMBOL
    return t;
  }();
  return symbols;
}

void common_symbols_init(void) { _common_symbols = common_symbols_gettable(); }

} // extern "C"
