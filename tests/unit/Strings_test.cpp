/*
 * Exercises the string list through its public operations: the CRLF text form and line splitting,
 * indexed editing with bounds errors, and name=value lookup. It also covers sorted insertion under
 * the three duplicate policies, and copying with Assign and AddStrings. Each test builds its own
 * TStringList and reads the result back through Lines or Text.
 */
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Strings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar {
namespace {

// Copies the entries in index order, so a whole list compares with one EXPECT_EQ.
std::vector<std::string> Lines(const TStrings& list) { return {list.begin(), list.end()}; }

TEST(Strings, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("one");
  EXPECT_EQ(list.Text(), "one\r\n");
  list.Add("");
  list.Add("three");
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
}

TEST(Strings, SetTextSplitsOnAnyLineBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // A lone "\r", a lone "\n" and "\r\n" each end one line, so "\r\r\n" is two breaks. A break at
  // the very end adds no empty entry.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},
  };
  // Starts non-empty, so each case also shows that SetText replaces the entries rather than
  // appending.
  TStringList list{"stale"};
  for (const auto& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(std::string(c.text));
  }
  list.SetText("x\ny\n");
  // Whatever breaks came in, Text writes CRLF.
  EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(Strings, IndexedEditingAndBounds) {
  TStringList list{"a", "b", "c"};
  // Traced: {a,b,c} becomes {a,x,b,c}. "end" is then inserted at index 4, which equals Count,
  // giving {a,x,b,c,end}. Deleting 0 gives {x,b,c,end}, and Put gives {X,b,c,end}.
  list.Insert(1, "x");
  list.Insert(4, "end");
  list.Delete(0);
  list.Put(0, "X");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"X", "b", "c", "end"}));
  EXPECT_EQ(list[3], "end");
  EXPECT_EQ(list.IndexOf("B"), 1);  // letter case ignored by default
  EXPECT_EQ(list.IndexOf("zz"), -1);

  for (int bad : {-1, 4}) {
    try {
      (void)list.Strings(bad);
      FAIL() << bad;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  // Insert accepts indices 0 to Count (here 4), so 6 fails; Delete accepts only 0 to Count-1.
  EXPECT_THROW(list.Insert(6, "far"), EStringListError);
  EXPECT_THROW(list.Delete(4), EStringListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(Strings, NameValuePairs) {
  TStringList map{"1234=Main", "noequals", "Key=a=b", "empty="};
  EXPECT_EQ(map.Names(0), "1234");
  EXPECT_EQ(map.Names(1), "");
  EXPECT_EQ(map.ValueFromIndex(1), "");
  // Name and value split at the first "=", so any later "=" stays in the value.
  EXPECT_EQ(map.ValueFromIndex(2), "a=b");
  EXPECT_EQ(map.Values("key"), "a=b");
  EXPECT_EQ(map.Values("empty"), "");
  EXPECT_EQ(map.Values("missing"), "");
  EXPECT_EQ(map.IndexOfName("noequals"), -1);  // an entry without "=" has no name

  // An existing name has its value replaced in place; a new name is appended at the end.
  map.SetValue("1234", "Worker");
  map.SetValue("99", "New");
  EXPECT_EQ(map.Strings(0), "1234=Worker");
  EXPECT_EQ(map.Strings(4), "99=New");
  // Setting an empty value removes the entry, which is why Count drops back to 4.
  map.SetValue("KEY", "");
  EXPECT_EQ(map.IndexOfName("Key"), -1);
  EXPECT_EQ(map.Count(), 4);

  map.SetCaseSensitive(true);
  EXPECT_EQ(map.IndexOfName("EMPTY"), -1);
  // "empty=" is now at index 2 because "Key=a=b" was removed.
  EXPECT_EQ(map.IndexOfName("empty"), 2);
}

TEST(Strings, SortedListsKeepOrderAndHandleDuplicates) {
  TStringList list{"pear", "Apple", "fig"};
  list.SetSorted(true);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(list.Add("banana"), 1);
  // Returns the index of the existing match, which is found ignoring case.
  EXPECT_EQ(list.Add("APPLE"), 0);  // duplicates ignored by default
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.IndexOf("PEAR"), 3);
  EXPECT_EQ(list.IndexOf("kiwi"), -1);

  list.SetDuplicates(TDuplicates::dupAccept);
  list.Add("fig");
  EXPECT_EQ(list.Count(), 5);
  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add("Fig");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  // A sorted list refuses positional Insert and Put.
  EXPECT_THROW(list.Insert(0, "a"), EStringListError);
  EXPECT_THROW(list.Put(0, "a"), EStringListError);

  // Case-sensitive order puts capitals first in byte order.
  TStringList cs{"b", "a", "B"};
  cs.SetCaseSensitive(true);
  cs.SetSorted(true);
  EXPECT_EQ(Lines(cs), (std::vector<std::string>{"B", "a", "b"}));
}

TEST(Strings, AssignCopiesEntriesAndObjectsButNotOtherClasses) {
  TComponent tag;
  TStringList source{"a", "b"};
  source.PutObject(1, &tag);
  TStringList target{"old"};
  // The entry "old" is replaced, and object pointers travel with their strings.
  target.Assign(&source);
  EXPECT_EQ(Lines(target), Lines(source));
  EXPECT_EQ(target.Objects(1), &tag);
  EXPECT_EQ(target.Objects(0), nullptr);

  target.Assign(&target);  // self-assignment keeps the entries
  EXPECT_EQ(target.Count(), 2);

  try {
    target.Assign(&tag);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TComponent to a TStringList");
  }
}

TEST(Strings, AddStringsAppendsAndSurvivesSelf) {
  TStringList list{"x", "y"};
  // Appending the list to itself doubles it once rather than looping.
  list.AddStrings(list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y", "x", "y"}));
  list.AddStrings({"z"});
  EXPECT_EQ(list.Count(), 5);
  EXPECT_STREQ(list.ClassName(), "TStringList");
  const TStrings& base = list;
  // ClassName through a TStrings reference still gives the class of the actual object.
  EXPECT_STREQ(base.ClassName(), "TStringList");
}

}  // namespace
}  // namespace quillmar
