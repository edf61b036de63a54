// The spelling of paths of every system, tested on every host.
#include "platform/path_syntax.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace brivalto::platform {
namespace {

TEST(PathSyntax, RootsOfWindowsAndPosixPaths) {
  struct Case {
    std::string path;
    std::size_t windows;
    std::size_t posix;
  };
  const std::vector<Case> cases = {
      {"C:\\x", 3, 0},
      {"c:/x", 3, 0},
      {"C:x", 2, 0},  // the drive's current folder
      {"C:", 2, 0},
      {"\\x", 1, 0},  // the current drive's root
      {"/x", 1, 1},
      {"//x", 3, 1},
      {"\\\\server\\share\\x", 15, 0},
      {"//server/share", 14, 1},
      {"\\\\server", 8, 0},
      {"\\\\", 2, 0},  // a network name begun, no server yet
      {"//", 2, 1},
      {"\\\\?\\C:\\x", 7, 0},
      {"\\\\?\\C:", 6, 0},
      {"\\\\?\\", 4, 0},
      {"\\\\.\\C:\\x", 7, 0},
      {"\\\\?\\UNC\\server\\share\\x", 21, 0},
      {"\\\\?\\unc", 7, 0},
      {"\\\\?\\Volume{1234}\\x", 17, 0},
      {"\\\\.\\NUL", 4, 0},
      {"\\\\.\\pipe\\name", 9, 0},
      // A pipe's name may hold backslashes: all but its last name is the root.
      {"\\\\.\\PIPE\\box\\name", 13, 0},
      {"x", 0, 0},
      {"bbs\\x", 0, 0},
      {"1:\\x", 0, 0},
      {"@:\\x", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_path_syntax().root_length(c.path), c.windows) << c.path;
    EXPECT_EQ(posix_path_syntax().root_length(c.path), c.posix) << c.path;
  }
}

TEST(PathSyntax, Separators) {
  struct Case {
    char c;
    bool windows;
    bool posix;
  };
  const Case cases[] = {
      {'\\', true, false}, {'/', true, true},   {':', false, false},
      {'.', false, false}, {'x', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_path_syntax().is_separator(c.c), c.windows) << c.c;
    EXPECT_EQ(posix_path_syntax().is_separator(c.c), c.posix) << c.c;
  }
}

TEST(PathSyntax, NamesAsCreated) {
  struct Case {
    std::string name;
    std::string windows;  // POSIX keeps every name as it is
  };
  const std::vector<Case> cases = {
      {"s.ans. .", "s.ans"},
      {"s.ans ", "s.ans"},
      {"s.ans", "s.ans"},
      {" s.ans", " s.ans"},
      {".s", ".s"},
      {".", "."},
      {"..", ".."},
      {"...", ""},
      {" ", ""},
      {"a. b", "a. b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_path_syntax().name_as_created(c.name), c.windows) << c.name;
    EXPECT_EQ(posix_path_syntax().name_as_created(c.name), c.name) << c.name;
  }
}

TEST(PathSyntax, LongNamesAreLeftToTheLimit) {
  EXPECT_EQ(windows_path_syntax().name_limit, 255u);
  EXPECT_GE(posix_path_syntax().name_limit, 255u);
  // Neither shortens nor refuses a name past the limit: the system does.
  const std::string long_name(300, 'n');
  EXPECT_EQ(windows_path_syntax().name_as_created(long_name), long_name);
  EXPECT_EQ(windows_path_syntax().name_as_created(long_name + ". "), long_name);
  EXPECT_FALSE(windows_paths::is_invalid_name(long_name));
}

TEST(PathSyntax, NamesWindowsRefuses) {
  struct Case {
    std::string name;
    bool invalid;
  };
  const std::vector<Case> cases = {
      {"s.ans", false},
      {".", false},
      {"..", false},
      {"\x81"
       "bersicht",
       false},
      {"...", true},
      {" . ", true},
      {"", true},
      {"a:b", true},
      {"a<b", true},
      {"a>b", true},
      {"a\"b", true},
      {"a|b", true},
      {"a?b", true},
      {"a*b", true},
      {"a\x1f", true},
      {std::string("a\0b", 3), true},
      {"a b", false},
      {"a\x20", false},
      {"a\\b", false},
      {"a\x7f", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windows_paths::is_invalid_name(c.name), c.invalid) << c.name;
}

TEST(PathSyntax, WindowsRulesHoldForUtf16) {
  EXPECT_EQ(windows_paths::root_length_of(std::u16string_view(u"\\\\?\\UNC\\s\\h\\x")), 12u);
  EXPECT_EQ(windows_paths::root_length_of(std::u16string_view(u"D:\\x")), 3u);
  EXPECT_TRUE(windows_paths::is_word(std::u16string_view(u"UnC"), "unc"));
  EXPECT_FALSE(windows_paths::is_word(std::u16string_view(u"un"), "unc"));
  EXPECT_FALSE(windows_paths::is_drive(std::u16string_view(u"\u00c4:")));
  // Every letter from A to Z in either case, and nothing beside them.
  for (const char16_t* drive : {u"A:", u"a:", u"Z:", u"z:"})
    EXPECT_TRUE(windows_paths::is_drive(std::u16string_view(drive)));
  for (const char16_t* other : {u"@:", u"[:", u"`:", u"{:", u"1:"})
    EXPECT_FALSE(windows_paths::is_drive(std::u16string_view(other)));
}

// The long prefixes of the Win32 calls and of the kernel's reparse data
// come off where the path has a form a sysop writes, in either width.
TEST(PathSyntax, ALongPrefixComesOffWhereThePathHasAPlainForm) {
  struct Case {
    std::string path;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"\\\\?\\C:\\x", "C:\\x"},
      {"\\??\\C:\\x", "C:\\x"},
      {"\\\\?\\c:", "c:"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
      {"\\??\\unc/server/share", "\\\\server/share"},
      {"\\\\?\\UNCx\\server", "\\\\?\\UNCx\\server"},
      {"\\??\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
      {"\\\\?\\", "\\\\?\\"},
      // No long prefix: as it is.
      {"\\\\.\\C:\\x", "\\\\.\\C:\\x"},
      {"\\?\\C:\\x", "\\?\\C:\\x"},
      {"\\\\?/C:\\x", "\\\\?/C:\\x"},
      {"C:\\x", "C:\\x"},
      {"\\\\?", "\\\\?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windows_paths::without_long_prefix(std::string_view(c.path)), c.plain) << c.path;
    const std::u16string wide(c.path.begin(), c.path.end());
    EXPECT_EQ(windows_paths::without_long_prefix(std::u16string_view(wide)),
              std::u16string(c.plain.begin(), c.plain.end()))
        << c.path;
  }
}

// A name as each system's shell takes it as one word, unexpanded.
TEST(PathSyntax, AWordIsQuotedForTheSystemsShell) {
  struct Case {
    std::string name;
    std::string posix;
    std::string windows;
  };
  const std::vector<Case> cases = {
      {"/etc/brivalto.cfg", "/etc/brivalto.cfg", "/etc/brivalto.cfg"},
      {"A-z_0.9+=:,@%", "A-z_0.9+=:,@%", "A-z_0.9+=:,@%"},
      {"C:\\BBS\\BRIVALTO.CFG", "'C:\\BBS\\BRIVALTO.CFG'", "C:\\BBS\\BRIVALTO.CFG"},
      {"mit Blank", "'mit Blank'", "\"mit Blank\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"$HOME", "'$HOME'", "\"$HOME\""},
      {"", "''", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix_path_syntax().shell_word(c.name), c.posix) << c.name;
    EXPECT_EQ(windows_path_syntax().shell_word(c.name), c.windows) << c.name;
  }
}

// Which separators each system writes, takes at a path's end, and leaves
// to a name.
TEST(PathSyntax, SeparatorsOfEachSystem) {
  EXPECT_EQ(posix_path_syntax().separator, '/');
  EXPECT_EQ(windows_path_syntax().separator, '\\');
  EXPECT_EQ(posix_path_syntax().foreign_separator, '\\');
  EXPECT_EQ(windows_path_syntax().foreign_separator, '\0');
  for (const char* path : {"/fd/", "fd/", "/"}) {
    EXPECT_TRUE(posix_path_syntax().ends_in_separator(path)) << path;
    EXPECT_TRUE(windows_path_syntax().ends_in_separator(path)) << path;
  }
  for (const char* path : {"C:\\FD\\", "\\"}) {
    EXPECT_FALSE(posix_path_syntax().ends_in_separator(path)) << path;
    EXPECT_TRUE(windows_path_syntax().ends_in_separator(path)) << path;
  }
  for (const char* path : {"", "fd", "/fd"}) {
    EXPECT_FALSE(posix_path_syntax().ends_in_separator(path)) << path;
    EXPECT_FALSE(windows_path_syntax().ends_in_separator(path)) << path;
  }
}

}  // namespace
}  // namespace brivalto::platform
