#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/terminal/terminfo_entry.h"
#include "pc/terminal/terminfo_params.h"

// The system's terminal description library, as the measure of the reader's own reading.
#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every compiled description installed in the system's folders: its folder and name.
std::vector<std::pair<std::string, std::string>> InstalledTypes() {
  std::vector<std::pair<std::string, std::string>> types;
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code ec;
    for (const auto& sub : fs::directory_iterator(folder, ec)) {
      if (!sub.is_directory()) continue;
      for (const auto& file : fs::directory_iterator(sub.path(), ec)) {
        if (file.is_regular_file()) types.emplace_back(folder, file.path().filename().string());
      }
    }
  }
  return types;
}

std::string LibraryString(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s == nullptr || s == reinterpret_cast<const char*>(-1) ? "" : s;
}

// The environment variable `name` set for the life of this object, then as it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Every installed description reads as the system's library reads it: each standard
// flag, number and string at its place, the extended ones the reader asks for, and the
// parameterised strings expanded alike over a range of values. The installed ones
// include both number formats (16-bit and 32-bit).
TEST(TerminfoEntry, ReadsEveryInstalledDescriptionAsTheLibraryDoes) {
  const auto types = InstalledTypes();
  ASSERT_FALSE(types.empty());
  std::vector<std::string> wanted = {"xterm-256color", "xterm", "screen", "linux", "vt100"};
  int compared = 0;
  for (const auto& [folder, name] : types) {
    SCOPED_TRACE(folder + ": " + name);
    const std::string file = ReadAll(fs::path(folder) / name.substr(0, 1) / name);
    const auto entry = TerminfoEntry::Parse(file);
    ASSERT_TRUE(entry.has_value());
    ScopedEnv terminfo("TERMINFO", folder.c_str());
    int status = 0;
    use_env(FALSE);  // the description's own size, not the window's
    if (setupterm(const_cast<char*>(name.c_str()), -1, &status) != OK) continue;
    ++compared;
    std::erase(wanted, name);
    for (int i = 0; boolnames[i] != nullptr; ++i)
      EXPECT_EQ(entry->Flag(i), tigetflag(const_cast<char*>(boolnames[i])) > 0) << boolnames[i];
    for (int i = 0; numnames[i] != nullptr; ++i) {
      const int n = tigetnum(const_cast<char*>(numnames[i]));
      EXPECT_EQ(entry->Number(i), n < 0 ? -1 : n) << numnames[i];
    }
    for (int i = 0; strnames[i] != nullptr; ++i)
      EXPECT_EQ(entry->String(i), LibraryString(strnames[i])) << strnames[i];
    for (const char* flag : {"XT", "AX", "U8"})
      EXPECT_EQ(entry->ExtendedFlag(flag), tigetflag(const_cast<char*>(flag)) > 0) << flag;
    for (const char* s : {"kPRV5", "kNXT5", "kHOM5", "kEND5", "kLFT5", "kRIT5", "Ms", "E3", "Ss"})
      EXPECT_EQ(entry->ExtendedString(s), LibraryString(s)) << s;

    namespace ti = terminfo;
    for (int place : {ti::kCursorAddress, ti::kChangeScrollRegion}) {
      const std::string cap = entry->String(place);
      if (cap.empty()) continue;
      for (int a : {0, 1, 9, 23, 24, 79, 99, 100, 255})
        for (int b : {0, 1, 10, 79, 80, 200})
          EXPECT_EQ(ExpandParameters(cap, {a, b}), tiparm(cap.c_str(), a, b)) << cap;
    }
    for (int place : {ti::kSetAForeground, ti::kSetABackground, ti::kSetForeground,
                      ti::kSetBackground, ti::kColumnAddress, ti::kRowAddress, ti::kParmRightCursor,
                      ti::kEraseChars, ti::kParmIndex, ti::kParmRindex}) {
      const std::string cap = entry->String(place);
      if (cap.empty()) continue;
      for (int a = 0; a < 260; ++a)
        EXPECT_EQ(ExpandParameters(cap, {a}), tiparm(cap.c_str(), a)) << cap;
    }
    const std::string rep = entry->String(ti::kRepeatChar);
    if (!rep.empty()) {
      EXPECT_EQ(ExpandParameters(rep, {'x', 12}), tiparm(rep.c_str(), 'x', 12));
    }
    del_curterm(cur_term);
  }
  EXPECT_GT(compared, 0);
  EXPECT_TRUE(wanted.empty()) << "not installed: " << wanted.front();
}

// Every cut-short and every damaged copy of a description is read without reading past
// its end (the sanitizers watch); a cut inside the standard part is no description.
TEST(TerminfoEntry, DamagedFilesAreReadSafely) {
  for (const char* path : {"/lib/terminfo/x/xterm-256color", "/lib/terminfo/l/linux",
                           "/usr/share/terminfo/x/xterm-256color", "/usr/share/terminfo/l/linux"}) {
    const std::string file = ReadAll(path);
    if (file.empty()) continue;
    SCOPED_TRACE(path);
    const auto whole = TerminfoEntry::Parse(file);
    ASSERT_TRUE(whole.has_value());
    for (size_t cut = 0; cut < file.size(); ++cut) {
      const auto part = TerminfoEntry::Parse(file.substr(0, cut));
      if (part) (void)part->String(terminfo::kCursorAddress);
      if (cut < 12) {
        EXPECT_FALSE(part.has_value());
      }
    }
    for (size_t i = 0; i < file.size(); ++i) {
      for (unsigned char value : {0x00, 0x7f, 0x80, 0xff}) {
        std::string damaged = file;
        damaged[i] = static_cast<char>(value);
        if (const auto e = TerminfoEntry::Parse(damaged)) {
          (void)e->String(terminfo::kCursorAddress);
          (void)e->ExtendedString("kRIT5");
          (void)e->ExtendedFlag("XT");
        }
      }
    }
    EXPECT_FALSE(TerminfoEntry::Parse("not a terminal description").has_value());
  }
}

// The folders searched, in their order, and the names refused.
TEST(TerminfoEntry, FindsTheUsersDescriptionsFirst) {
  const std::string vt100 = ReadAll("/lib/terminfo/v/vt100").empty()
                                ? ReadAll("/usr/share/terminfo/v/vt100")
                                : ReadAll("/lib/terminfo/v/vt100");
  const std::string linux_entry = ReadAll("/lib/terminfo/l/linux").empty()
                                      ? ReadAll("/usr/share/terminfo/l/linux")
                                      : ReadAll("/lib/terminfo/l/linux");
  ASSERT_FALSE(vt100.empty());
  ASSERT_FALSE(linux_entry.empty());
  // vt100 has no colours, linux eight: which one was found shows where.
  const fs::path root =
      fs::temp_directory_path() / ("selfdoc-terminfo-" + std::to_string(getpid()));
  fs::remove_all(root);
  auto put = [&](const fs::path& folder, const std::string& sub, const std::string& name,
                 const std::string& data) {
    fs::create_directories(folder / sub);
    std::ofstream(folder / sub / name, std::ios::binary) << data;
  };
  const std::string type = "selfdoc-test-term";
  put(root / "env", "s", type, linux_entry);
  put(root / "home" / ".terminfo", "73", type, vt100);  // under the letter's number in hex
  put(root / "dirs2", "s", type, linux_entry);
  put(root / "dirs2", "s", "selfdoc-other-term", linux_entry);
  fs::create_directories(root / "dirs1" / "s");
  mkfifo((root / "dirs1" / "s" / "selfdoc-other-term").c_str(), 0600);
  const std::string dirs = ":" + (root / "dirs1").string() + "::" + (root / "dirs2").string();

  auto colours = [&](const std::string& name) {
    const auto e = TerminfoEntry::Find(name);
    return e ? e->Number(terminfo::kMaxColors) : -2;
  };
  {
    ScopedEnv a("TERMINFO", (root / "env").c_str()), b("HOME", (root / "home").c_str()),
        c("TERMINFO_DIRS", dirs.c_str());
    EXPECT_EQ(colours(type), 8);  // $TERMINFO first
    // A FIFO where a description should be is passed over without blocking.
    EXPECT_EQ(colours("selfdoc-other-term"), 8);
  }
  {
    ScopedEnv a("TERMINFO", nullptr), b("HOME", (root / "home").c_str()),
        c("TERMINFO_DIRS", dirs.c_str());
    EXPECT_EQ(colours(type), -1);  // then ~/.terminfo
  }
  {
    ScopedEnv a("TERMINFO", nullptr), b("HOME", nullptr), c("TERMINFO_DIRS", dirs.c_str());
    EXPECT_EQ(colours(type), 8);      // then each of $TERMINFO_DIRS
    EXPECT_EQ(colours("vt100"), -1);  // and the system's folders last
    for (const char* bad :
         {"", "..", ".", "../s/selfdoc-test-term", "s/selfdoc-test-term", "selfdoc-no-such-term"})
      EXPECT_EQ(colours(bad), -2) << bad;
  }
  fs::remove_all(root);
}

// The %-language on cases the installed descriptions do not show: formats, arithmetic,
// nested choices, and strings that end too early or ask too much.
TEST(ExpandParameters, WorksOutTheLanguageWithinBounds) {
  struct Case {
    const char* cap;
    std::initializer_list<int> params;
    std::string expected;
  };
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH", {4, 9}, "\033[5;10H"},
      {"%p1%02d|%p1%3d|%p1%x|%p1%X|%p1%o|%p1%:-3d|%p1%#x", {10}, "10| 10|a|A|12|10 |0xa"},
      {"%p1%.3d", {7}, "007"},
      {"%p1%c%'A'%p2%+%c", {'z', 2}, "zC"},
      {"%p1%c", {0}, "\200"},
      {"%{10}%p1%*%d %p1%{3}%/%d %p1%{3}%m%d %p1%{0}%/%d %p1%{0}%m%d", {7}, "70 2 1 0 0"},
      {"%p1%{6}%&%d %p1%{8}%|%d %p1%{5}%^%d %p1%!%d %p1%~%d", {6}, "6 14 3 0 -7"},
      {"%p1%Pa%p2%PZ%ga%gZ%+%d", {4, 5}, "9"},
      {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;", {1}, "one"},
      {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;", {2}, "two"},
      {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%ethree%;", {3}, "three"},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 1}, "A."},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},
      {"%?%p1%{2}%>%p1%{9}%<%A%tin%eout%;", {5}, "in"},
      {"%?%p1%{2}%<%p1%{9}%>%O%tout%ein%;", {5}, "in"},
      {"%?%p1%t%'%'%eX%;", {0}, "X"},  // a quoted '%' in a branch passed over
      {"%%%d%d%+%d", {}, "%000"},      // taking from an empty stack gives 0
      {"%{2147483647}%{1}%+%d", {}, "-2147483648"},
      {"%{2147483647}%{2147483647}%*%d", {}, "1"},
      {"%p1%{0}%{1}%-%/%d", {INT_MIN}, "-2147483648"},
      {"%{99999999999999}%d", {}, "2147483647"},
      {"%p1%999999d", {1}, std::string(63, ' ') + "1"},
      {"%p1%.999999d", {1}, std::string(63, '0') + "1"},
      {"a%zb", {}, "ab"},  // an unknown code is left out
      {"%p1%s%p1%l%d", {5}, "0"},
      {"x%", {}, "x"},
      {"x%{12", {}, "x12"},
      {"x%'a", {}, "xa"},
      {"x%p", {}, "x"},
      {"%?%p1%tA", {0}, ""},
      {"%?%p1%tA%eB", {1}, "A"},
      {"%i%i%p1%d,%p2%d,%p3%d", {1, 2, 3}, "3,4,3"},
      {"%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandParameters(c.cap, c.params), c.expected) << c.cap;

  // A stack pushed far past its depth keeps its bottom and its top works on.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "%p1";
  EXPECT_EQ(ExpandParameters(deep + "%d%d", {7}), "77");
  // The output is bounded.
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "%p1%64d";
  EXPECT_EQ(ExpandParameters(wide, {1}).size(), 4096u);
}

}  // namespace
}  // namespace selfdoc
