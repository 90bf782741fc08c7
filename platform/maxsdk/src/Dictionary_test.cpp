// Dictionaries keep their entries in the order they were first written; a key written again
// keeps its place, a deleted entry leaves the others in order, and every entry is found by its
// key after any of these (the lookups go through an index beside the ordered entries).
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> keysOf(t_dictionary* d) {
  long n = 0;
  t_symbol** keys = nullptr;
  std::vector<std::string> names;
  if (dictionary_getkeys(d, &n, &keys) != MAX_ERR_NONE) return names;
  for (long i = 0; i < n; ++i) names.push_back(keys[i]->s_name);
  dictionary_freekeys(d, n, keys);
  return names;
}

t_atom_long valueOf(t_dictionary* d, const char* key) {
  t_atom_long value = -1;
  return dictionary_getlong(d, gensym(key), &value) == MAX_ERR_NONE ? value : -1;
}

TEST(Dictionaries, OrderReplacementDeletionAndLookups) {
  maxsdk::host::configure({});
  t_dictionary* d = dictionary_new();
  for (const char* key : {"c", "a", "d", "b"}) dictionary_appendlong(d, gensym(key), key[0] - 'a');
  dictionary_appendlong(d, gensym("a"), 10);  // written again: same place, new value
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"c", "a", "d", "b"}));
  EXPECT_EQ(valueOf(d, "a"), 10);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("a")), MAX_ERR_NONE);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("a")), MAX_ERR_GENERIC);
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"c", "d", "b"}));
  EXPECT_EQ(dictionary_hasentry(d, gensym("a")), 0);
  EXPECT_EQ(valueOf(d, "c"), 2);
  EXPECT_EQ(valueOf(d, "d"), 3);
  EXPECT_EQ(valueOf(d, "b"), 1);
  dictionary_appendlong(d, gensym("a"), 20);  // back, at the end
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"c", "d", "b", "a"}));
  EXPECT_EQ(valueOf(d, "a"), 20);
  EXPECT_EQ(dictionary_getentrycount(d), 4);
  EXPECT_EQ(dictionary_clear(d), MAX_ERR_NONE);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  EXPECT_EQ(dictionary_hasentry(d, gensym("c")), 0);
  dictionary_appendlong(d, gensym("d"), 7);
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"d"}));
  EXPECT_EQ(valueOf(d, "d"), 7);

  // Many entries: each found by its key, in order.
  for (int i = 0; i < 20000; ++i) dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(dictionary_getentrycount(d), 20001);
  EXPECT_EQ(valueOf(d, "k0"), 0);
  EXPECT_EQ(valueOf(d, "k19999"), 19999);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("k5")), MAX_ERR_NONE);
  EXPECT_EQ(valueOf(d, "k6"), 6);
  EXPECT_EQ(keysOf(d)[6], "k6");
  object_free(d);
}

}  // namespace
