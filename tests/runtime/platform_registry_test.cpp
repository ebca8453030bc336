// The registry store: its file format both ways, the call semantics the
// configuration store relies on, and atomic replacement of the file.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_registry.h"
#include "runtime/platform/plat_time.h"
#include "tests/runtime/support/osa_fixture.h"
#include "tests/runtime/support/whole_seconds_fs.h"
#include "tests/support/deadline.h"
#include "tests/support/pseudo_file.h"
#include "tests/support/wait.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

class RegistryTest : public OsaTest {
 protected:
  PlatRegKey* Open(const char* path, uint32_t access = PLAT_KEY_ALL_ACCESS) {
    PlatRegKey* key = nullptr;
    EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, path, access, &key), PLAT_ERROR_SUCCESS)
        << path;
    return key;
  }
  PlatRegKey* Create(const char* path, uint32_t access = PLAT_KEY_ALL_ACCESS) {
    PlatRegKey* key = nullptr;
    EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, path, access, &key, nullptr),
              PLAT_ERROR_SUCCESS)
        << path;
    return key;
  }
  // The value's type and bytes, or PLAT_REG_NONE and "?" when it cannot be read.
  static std::pair<uint32_t, Bytes> Read(PlatRegKey* key, const char* name) {
    uint32_t type = 0;
    uint32_t size = 0;
    if (PlatRegQueryValue(key, name, &type, nullptr, &size) != PLAT_ERROR_SUCCESS)
      return {PLAT_REG_NONE, B("?")};
    Bytes data(size);
    if (PlatRegQueryValue(key, name, &type, data.data(), &size) != PLAT_ERROR_SUCCESS)
      return {PLAT_REG_NONE, B("?")};
    return {type, data};
  }
  std::string Detail() const {
    char text[512];
    PlatRegErrorDetail(text, sizeof text);
    return text;
  }
};

TEST_F(RegistryTest, ParsesEveryValueForm) {
  struct Case {
    const char* line;
    const char* name;
    uint32_t type;
    Bytes data;
  } const cases[] = {
      {"\"a\"=\"text\"", "a", PLAT_REG_SZ, B(std::string("text\0", 5))},
      {"\"a\"=\"q\\\"uote\\\\back\"", "a", PLAT_REG_SZ, B(std::string("q\"uote\\back\0", 12))},
      {"\"a\"=\"\"", "a", PLAT_REG_SZ, Bytes{0}},
      {"\"a\" = \"spaced\"", "a", PLAT_REG_SZ, B(std::string("spaced\0", 7))},
      {"@=\"default\"", "", PLAT_REG_SZ, B(std::string("default\0", 8))},
      {"\"na\\\"me\"=dword:1", "na\"me", PLAT_REG_DWORD, Bytes{1, 0, 0, 0}},
      {"\"a\"=expand:\"%HOME%\\\\x\"", "a", PLAT_REG_EXPAND_SZ, B(std::string("%HOME%\\x\0", 9))},
      {"\"a\"=multi:\"x\",\"yz\"", "a", PLAT_REG_MULTI_SZ, B(std::string("x\0yz\0\0", 6))},
      {"\"a\"=multi:", "a", PLAT_REG_MULTI_SZ, Bytes{0}},
      {"\"a\"=dword:00000bb8", "a", PLAT_REG_DWORD, Bytes{0xb8, 0x0b, 0, 0}},
      {"\"a\"=DWORD:FFFFFFFE", "a", PLAT_REG_DWORD, Bytes{0xfe, 0xff, 0xff, 0xff}},
      {"\"a\"=hex:de,ad,BE,ef", "a", PLAT_REG_BINARY, Bytes{0xde, 0xad, 0xbe, 0xef}},
      {"\"a\"=hex:", "a", PLAT_REG_BINARY, Bytes{}},
      {"\"a\"=hex:1, 2 ,3", "a", PLAT_REG_BINARY, Bytes{1, 2, 3}},
      {"\"a\"=hex(b):01,02,03,04,05,06,07,08", "a", PLAT_REG_QWORD, Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
      {"\"a\"=hex(0):", "a", PLAT_REG_NONE, Bytes{}},
      {"\"a\"=hex(2):25,00", "a", PLAT_REG_EXPAND_SZ, Bytes{0x25, 0}},
      {"\"a\"=hex:01,02,\\\n  03,04", "a", PLAT_REG_BINARY, Bytes{1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    WriteRegistry(std::string("[K]\n") + c.line + "\n");
    PlatRegKey* key = Open("K");
    ASSERT_NE(key, nullptr) << c.line << " " << Detail();
    EXPECT_EQ(Read(key, c.name), std::make_pair(c.type, c.data)) << c.line;
    PlatRegCloseKey(key);
  }
}

TEST_F(RegistryTest, AcceptsTheFrameOfAnExport) {
  WriteRegistry(
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SYSTEM\\A]\r\n"
      "\"x\"=dword:00000001\r\n"
      "\r\n"
      "[SYSTEM\\A\\B]\r\n"
      "  ; indented comment\r\n"
      "[system\\a]\r\n"
      "\"y\"=\"two\"\r\n");
  PlatRegKey* a = Open("SYSTEM\\A");
  ASSERT_NE(a, nullptr) << Detail();
  EXPECT_EQ(Read(a, "x"), std::make_pair(PLAT_REG_DWORD, Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Read(a, "y"), std::make_pair(PLAT_REG_SZ, B(std::string("two\0", 4))));
  PlatRegKey* b = Open("SYSTEM\\A\\B");
  EXPECT_NE(b, nullptr);
  PlatRegCloseKey(a);
  PlatRegCloseKey(b);
}

TEST_F(RegistryTest, RejectsBadLinesWithTheirNumber) {
  // Each message names the key or value of its line and what was expected.
  const std::string escapes = R"((in quotes a backslash is written \\, a quote \"))";
  struct Case {
    const char* text;
    unsigned line;
    std::string message;
  } const cases[] = {
      {"\"a\"=dword:1\n", 1, "value \"a\": outside a key (expected a [key] line before it)"},
      {"[HKEY_LOCAL_MACHINE]\n\"a\"=dword:1\n", 2,
       "value \"a\": outside a key (expected a [key] line before it)"},
      {"\n\n[K\n", 3, "key [K: expected ']' at the line's end"},
      {"[K\\\\L]\n", 1, "key [K\\\\L]: empty key name (expected names separated by one \\)"},
      {"[K\\]\n", 1, "key [K\\]: empty key name (expected names separated by one \\)"},
      {"[]\n", 1, "key []: empty key name (expected a path such as [Name\\Sub])"},
      {"[-K]\n", 1, "key [-K]: key deletion lines are not supported"},
      {"[K]\n\"a\"=-\n", 2, "value \"a\": value deletion lines are not supported"},
      {"[K]\n\"a\"=dword:123456789\n", 2,
       "value \"a\": dword: takes 1 to 8 hex digits, not '123456789'"},
      {"[K]\n\"a\"=dword:\n", 2, "value \"a\": dword: takes 1 to 8 hex digits, not ''"},
      {"[K]\n\"a\"=dword:bb8h\n", 2, "value \"a\": dword: takes 1 to 8 hex digits, not 'bb8h'"},
      {"[K]\n\"a\"=hex:01,zz\n", 2,
       "value \"a\": hex bytes are 1 or 2 hex digits, separated by ','"},
      {"[K]\n\"a\"=hex:123\n", 2, "value \"a\": hex bytes are 1 or 2 hex digits, separated by ','"},
      {"[K]\n\"a\"=hex:01,\n", 2, "value \"a\": hex byte expected after ','"},
      {"[K]\n\"a\"=hex:01,\\\n", 2, "value \"a\": hex line continued past the end of the file"},
      {"[K]\n\"a\"=hex(zz):01\n", 2,
       "value \"a\": hex(N): takes the type N in 1 to 8 hex digits, as in hex(7):"},
      {"[K]\n\"a\"=\"open\n", 2, "value \"a\": no closing quote"},
      {"[K]\n\"a\"=\"open\\\n", 2, "value \"a\": no closing quote"},
      {"[K]\n\"a\"=\"x\" trailing\n", 2,
       "value \"a\": expected the line's end after the closing quote, not 'trailing'"},
      // A connection name typed with single backslashes: the first that
      // starts no escape is named.
      {"[K]\n\"ConnIPC\"=\"\\\\.\\pipe\\velmora\"\n", 2,
       "value \"ConnIPC\": \\p is not an escape " + escapes},
      {"[K]\n\"a\"=multi:\"x\",\"y\\z\"\n", 2, "value \"a\": \\z is not an escape " + escapes},
      {"[K]\n\"a\"=multi:\"x\",\n", 2, "value \"a\": string expected after ','"},
      {"[K]\n\"a\"=multi:\"x\" \"y\"\n", 2, "value \"a\": expected ',' between strings"},
      {"[K]\n\"a\"=multi:\"x\",\"\"\n", 2, "value \"a\": multi: strings cannot be empty"},
      {"[K]\n\"a\"=expand:\"x\",\"y\"\n", 2, "value \"a\": expand: takes one string"},
      {"[K]\n\"a\"=12\n", 2,
       "value \"a\": unknown data '12' (expected \"text\", dword:, hex:, hex(N):, multi: or "
       "expand:)"},
      {"[K]\n\"a\" dword:1\n", 2, "value \"a\": expected '=' after the name"},
      {"[K]\n\"a\\q\"=dword:1\n", 2, "bad value name \"a\\q\": \\q is not an escape " + escapes},
      {"[K]\n\"a=dword:1\n", 2, "bad value name \"a: no closing quote"},
      {"[K]\n\"a\"=dword:1\n\"A\"=dword:2\n", 3,
       "value \"A\": its key has a value of that name already (line 2; names ignore case)"},
      {"[K]\n\"a\"=dword:1\n[L]\n[k]\n\"A\"=dword:2\n", 5,
       "value \"A\": its key has a value of that name already (line 2; names ignore case)"},
      {"[K]\n@=dword:1\n\"\"=dword:2\n", 3,
       "value @: its key has a value of that name already (line 2; names ignore case)"},
      {"[K]\n\"a\\\"b\"=dword:1\n\"A\\\"B\"=dword:2\n", 3,
       "value \"A\\\"B\": its key has a value of that name already (line 2; names ignore case)"},
      {"[K]\nfoo\n", 2, "expected a [key] line, a \"name\"=value line or a ; comment, not 'foo'"},
  };
  for (const Case& c : cases) {
    WriteRegistry(c.text);
    PlatRegKey* key = nullptr;
    EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key), PLAT_ERROR_BADDB)
        << c.text;
    EXPECT_EQ(Detail(), registry() + ":" + std::to_string(c.line) + ": " + c.message) << c.text;
    // A change is refused too: the file is never replaced by a guess.
    EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "New", PLAT_KEY_ALL_ACCESS, &key, nullptr),
              PLAT_ERROR_BADDB);
    EXPECT_EQ(ReadRegistry(), c.text);
  }
}

// A store that is not a whole regular file of a bounded size is refused
// with its cause, never read as empty or in part, nor waited for.
TEST_F(RegistryTest, RefusesAStoreThatIsNoWholeFile) {
  const std::string directory = dir_.File("store.d"), fifo = dir_.File("fifo.reg");
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir_.File("big.reg"), most = dir_.File("most.reg");
  const std::string section = "[K]\n\"a\"=dword:1\n";
  WriteTextFile(most, section + std::string(PLAT_REG_FILE_MAX - section.size(), '\n'));
  WriteTextFile(big, section + std::string(PLAT_REG_FILE_MAX + 1 - section.size(), '\n'));
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {directory, "cannot read: Is a directory"},
      {fifo, "not a regular file"},
      {"/dev/null", "not a regular file"},
      {big, "larger than 16777216 bytes"},
      // A regular file whose read fails at its first byte.
      {"/proc/self/mem", "cannot read: Input/output error"},
  };
  RunWithDeadline(kTestWait, [&] {
    for (const auto& c : cases) {
      setenv("VELMORA_REGISTRY", c.path.c_str(), 1);
      PlatRegKey* key = nullptr;
      EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key),
                PLAT_ERROR_CANTREAD)
          << c.path;
      EXPECT_EQ(Detail(), c.path + ": " + c.cause);
    }
  });
  setenv("VELMORA_REGISTRY", most.c_str(), 1);
  PlatRegCloseKey(Open("K"));
}

// Keys nest at most 512 levels below the root, in the file and in a
// creation alike: a deeper path in a store is an error of its line.
TEST_F(RegistryTest, KeysNestAtMost512Levels) {
  std::string path = "K";
  for (uint32_t i = 1; i < PLAT_REG_DEPTH_MAX; ++i)
    path += "\\K";
  PlatRegCloseKey(Create(path.c_str()));
  PlatRegKey* key = nullptr;
  EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, (path + "\\K").c_str(), PLAT_KEY_ALL_ACCESS,
                             &key, nullptr),
            PLAT_ERROR_INVALID_PARAMETER);
  PlatRegCloseKey(Open(path.c_str()));
  // A million levels in two megabytes: refused, not walked into.
  std::string deep = "[K";
  for (int i = 0; i < 1000000; ++i)
    deep += "\\K";
  WriteRegistry("\n" + deep + "]\n");
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key), PLAT_ERROR_BADDB);
  EXPECT_EQ(Detail(), registry() + ":2: key " + deep.substr(0, 57) + "...: deeper than 512 keys");
}

TEST_F(RegistryTest, WritesEachTypeInItsReadableForm) {
  struct Case {
    const char* name;
    uint32_t type;
    Bytes data;
    const char* line;
  } const cases[] = {
      {"v", PLAT_REG_SZ, B(std::string("x\0", 2)), "\"v\"=\"x\""},
      {"v", PLAT_REG_SZ, B(std::string("C:\\a \"b\"\0", 9)), "\"v\"=\"C:\\\\a \\\"b\\\"\""},
      {"", PLAT_REG_SZ, B(std::string("d\0", 2)), "@=\"d\""},
      {"q\"n", PLAT_REG_DWORD, Bytes{0xb8, 0x0b, 0, 0}, "\"q\\\"n\"=dword:00000bb8"},
      {"v", PLAT_REG_EXPAND_SZ, B(std::string("%P%\0", 4)), "\"v\"=expand:\"%P%\""},
      {"v", PLAT_REG_MULTI_SZ, B(std::string("a\0b\0\0", 5)), "\"v\"=multi:\"a\",\"b\""},
      {"v", PLAT_REG_MULTI_SZ, Bytes{0}, "\"v\"=multi:"},
      {"v", PLAT_REG_BINARY, Bytes{0, 0xff, 0x10}, "\"v\"=hex:00,ff,10"},
      {"v", PLAT_REG_QWORD, Bytes{1, 0, 0, 0, 0, 0, 0, 0}, "\"v\"=hex(b):01,00,00,00,00,00,00,00"},
      {"v", 0x20000, Bytes{7}, "\"v\"=hex(20000):07"},
      // Data the readable forms cannot carry falls back to bytes.
      {"v", PLAT_REG_SZ, B(std::string("a\nb\0", 4)), "\"v\"=hex(1):61,0a,62,00"},
      {"v", PLAT_REG_SZ, B("ab"), "\"v\"=hex(1):61,62"},
      {"v", PLAT_REG_SZ, Bytes{}, "\"v\"=hex(1):"},
      {"v", PLAT_REG_MULTI_SZ, B(std::string("a\0\0b\0\0", 6)), "\"v\"=hex(7):61,00,00,62,00,00"},
      {"v", PLAT_REG_DWORD, Bytes{1, 2, 3}, "\"v\"=hex(4):01,02,03"},
  };
  for (const Case& c : cases) {
    WriteRegistry("");
    PlatRegKey* key = Create("SYSTEM\\K");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(
        PlatRegSetValue(key, c.name, c.type, c.data.data(), static_cast<uint32_t>(c.data.size())),
        PLAT_ERROR_SUCCESS)
        << c.line;
    EXPECT_EQ(ReadRegistry(), std::string("[SYSTEM\\K]\n") + c.line + "\n");
    // Read back from the file: the same type and bytes.
    EXPECT_EQ(Read(key, c.name), std::make_pair(c.type, c.data)) << c.line;
    PlatRegCloseKey(key);
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  PlatRegKey* key = Create("Alpha\\Beta");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(PlatRegSetValue(key, "MixedCase", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS);
  ASSERT_EQ(PlatRegSetValue(key, "MIXEDCASE", PLAT_REG_DWORD, "\2\0\0\0", 4), PLAT_ERROR_SUCCESS);
  PlatRegKey* again = Create("ALPHA\\beta");
  EXPECT_EQ(Read(again, "mixedcase"), std::make_pair(PLAT_REG_DWORD, Bytes{2, 0, 0, 0}));
  EXPECT_EQ(ReadRegistry(), "[Alpha\\Beta]\n\"MixedCase\"=dword:00000002\n");
  PlatRegCloseKey(key);
  PlatRegCloseKey(again);
}

TEST_F(RegistryTest, HandlesHaveOnlyTheirRights) {
  PlatRegKey* full = Create("K");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(PlatRegSetValue(full, "v", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS);
  PlatRegKey* sub = nullptr;
  ASSERT_EQ(PlatRegCreateKey(full, "Existing", PLAT_KEY_ALL_ACCESS, &sub, nullptr),
            PLAT_ERROR_SUCCESS);
  PlatRegCloseKey(sub);
  PlatRegKey* read = Open("K", PLAT_KEY_READ);
  PlatRegKey* write = Open("K", PLAT_KEY_WRITE);
  uint32_t size = 4;
  char data[4];
  EXPECT_EQ(PlatRegSetValue(read, "v", PLAT_REG_DWORD, "\2\0\0\0", 4), PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(PlatRegDeleteValue(read, "v"), PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(PlatRegQueryValue(write, "v", nullptr, data, &size), PLAT_ERROR_ACCESS_DENIED);
  uint32_t room = sizeof data;
  EXPECT_EQ(PlatRegEnumKey(write, 0, data, &room), PLAT_ERROR_ACCESS_DENIED);
  // Creating needs the right, also for a subkey that exists: a read handle
  // gives no handle that writes.
  EXPECT_EQ(PlatRegCreateKey(read, "Missing", PLAT_KEY_ALL_ACCESS, &sub, nullptr),
            PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(PlatRegCreateKey(read, "existing", PLAT_KEY_ALL_ACCESS, &sub, nullptr),
            PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(sub, nullptr);
  // The root holds keys only (the file has no place for its values), also
  // through a handle that opened it again.
  PlatRegKey* root_again = Open("");
  const std::string before = ReadRegistry();
  for (PlatRegKey* root : {PLAT_HKEY_LOCAL_MACHINE, root_again}) {
    EXPECT_EQ(PlatRegSetValue(root, "v", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_ACCESS_DENIED);
    PlatRegKey* none = nullptr;
    EXPECT_EQ(PlatRegCreateKey(root, "HKLM", PLAT_KEY_ALL_ACCESS, &none, nullptr),
              PLAT_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(none, nullptr);
  }
  EXPECT_EQ(ReadRegistry(), before);
  EXPECT_EQ(Read(full, "v"), std::make_pair(PLAT_REG_DWORD, Bytes{1, 0, 0, 0}));
  for (PlatRegKey* k : {full, read, write, sub, root_again})
    PlatRegCloseKey(k);
}

TEST_F(RegistryTest, QuerySizeRules) {
  PlatRegKey* key = Create("K");
  ASSERT_EQ(PlatRegSetValue(key, "v", PLAT_REG_BINARY, "abcdef", 6), PLAT_ERROR_SUCCESS);
  uint32_t type = 0;
  uint32_t size = 0;
  EXPECT_EQ(PlatRegQueryValue(key, "v", &type, nullptr, &size), PLAT_ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, PLAT_REG_BINARY);
  char data[8] = "#######";
  size = 5;
  EXPECT_EQ(PlatRegQueryValue(key, "v", nullptr, data, &size), PLAT_ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(data, "#######");
  EXPECT_EQ(PlatRegQueryValue(key, "v", nullptr, data, &size), PLAT_ERROR_SUCCESS);
  EXPECT_EQ(std::string(data, 7), "abcdef#");
  EXPECT_EQ(PlatRegQueryValue(key, "missing", nullptr, nullptr, &size), PLAT_ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(PlatRegQueryValue(nullptr, "v", nullptr, nullptr, &size), PLAT_ERROR_INVALID_HANDLE);
  PlatRegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationFollowsFileOrder) {
  WriteRegistry("[K]\n\"zeta\"=dword:1\n\"alpha\"=\"a\"\n[K\\S2]\n[K\\S1]\n");
  PlatRegKey* key = Open("K");
  ASSERT_NE(key, nullptr);
  std::vector<std::string> values;
  char name[16];
  for (uint32_t i = 0;; ++i) {
    uint32_t room = sizeof name;
    uint32_t type = 0;
    const PlatRegStatus status = PlatRegEnumValue(key, i, name, &room, &type, nullptr, nullptr);
    if (status == PLAT_ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, PLAT_ERROR_SUCCESS);
    EXPECT_EQ(room, strlen(name));
    values.push_back(std::string(name) + ":" + std::to_string(type));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"zeta:4", "alpha:1"}));
  uint32_t room = 3;  // "S2" needs 3 with its terminator; 2 is too small
  EXPECT_EQ(PlatRegEnumKey(key, 0, name, &room), PLAT_ERROR_SUCCESS);
  EXPECT_STREQ(name, "S2");
  room = 2;
  EXPECT_EQ(PlatRegEnumKey(key, 1, name, &room), PLAT_ERROR_MORE_DATA);
  EXPECT_EQ(room, 3u);
  EXPECT_EQ(PlatRegEnumKey(key, 2, name, &room), PLAT_ERROR_NO_MORE_ITEMS);
  PlatRegCloseKey(key);
}

// Thousands of keys, each made by a section of two levels and given its
// values in two sections far apart (the second in the other order and
// spelling): every key and value is found by name, in file order, and a
// value named again in a later section of its key is refused.
TEST_F(RegistryTest, ManyKeysWithSplitSectionsReadBack) {
  constexpr int kKeys = 3000;
  std::string text;
  char line[96];
  for (int i = 0; i < kKeys; ++i) {
    snprintf(line, sizeof line, "[Key%04d\\Sub]\n\"a\"=dword:%x\n", i, i);
    text += line;
  }
  for (int i = kKeys - 1; i >= 0; --i) {
    snprintf(line, sizeof line, "[KEY%04d\\sub]\n\"B\"=\"s%d\"\n", i, i);
    text += line;
  }
  WriteRegistry(text);
  for (int i = 0; i < kKeys; i += 7) {
    snprintf(line, sizeof line, "key%04d\\SUB", i);
    PlatRegKey* key = Open(line);
    ASSERT_NE(key, nullptr);
    const auto n = static_cast<unsigned char>(i);
    const auto high = static_cast<unsigned char>(i >> 8);
    EXPECT_EQ(Read(key, "A"), std::make_pair(PLAT_REG_DWORD, Bytes{n, high, 0, 0})) << line;
    const std::string s = "s" + std::to_string(i);
    EXPECT_EQ(Read(key, "b"), std::make_pair(PLAT_REG_SZ, B(std::string(s.c_str(), s.size() + 1))))
        << line;
    char name[8];
    std::string names;
    for (uint32_t v = 0; v < 3; ++v) {
      uint32_t room = sizeof name;
      if (PlatRegEnumValue(key, v, name, &room, nullptr, nullptr, nullptr) == PLAT_ERROR_SUCCESS)
        names += name;
    }
    EXPECT_EQ(names, "aB") << line;
    PlatRegCloseKey(key);
  }
  char name[16];
  for (const auto& [index, expected] :
       std::vector<std::pair<uint32_t, std::string>>{{0, "Key0000"}, {2999, "Key2999"}}) {
    uint32_t room = sizeof name;
    ASSERT_EQ(PlatRegEnumKey(PLAT_HKEY_LOCAL_MACHINE, index, name, &room), PLAT_ERROR_SUCCESS);
    EXPECT_EQ(name, expected);
  }
  uint32_t room = sizeof name;
  EXPECT_EQ(PlatRegEnumKey(PLAT_HKEY_LOCAL_MACHINE, kKeys, name, &room), PLAT_ERROR_NO_MORE_ITEMS);

  WriteRegistry(text + "[key0007\\SUB]\n\"A\"=dword:1\n");
  PlatRegKey* key = nullptr;
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "Key0007\\Sub", PLAT_KEY_READ, &key),
            PLAT_ERROR_BADDB);
  EXPECT_NE(Detail().find(":" + std::to_string(4 * kKeys + 2) +
                          ": value \"A\": its key has a value of that name already (line 16;"),
            std::string::npos)
      << Detail();
}

// Each read follows the file, also through edits in place that keep its
// size (and may keep its time stamp) and through a spell of being broken.
TEST_F(RegistryTest, ReadsFollowEveryEditInPlace) {
  struct Case {
    const char* text;
    PlatRegStatus status;
    Bytes data;
  } const cases[] = {
      {"[K]\n\"v\"=dword:00000001\n", PLAT_ERROR_SUCCESS, Bytes{1, 0, 0, 0}},
      {"[K]\n\"v\"=dword:00000002\n", PLAT_ERROR_SUCCESS, Bytes{2, 0, 0, 0}},
      {"[K]\n\"v\"=dword:0000000x\n", PLAT_ERROR_BADDB, Bytes{}},
      {"[K]\n\"v\"=dword:00000002\n", PLAT_ERROR_SUCCESS, Bytes{2, 0, 0, 0}},
      {"[K]\n\"w\"=dword:00000002\n", PLAT_ERROR_FILE_NOT_FOUND, Bytes{}},
      {"[K]\n\"V\"=dword:00000003\n", PLAT_ERROR_SUCCESS, Bytes{3, 0, 0, 0}},
  };
  WriteRegistry(cases[0].text);
  PlatRegKey* key = Open("K", PLAT_KEY_READ);
  ASSERT_NE(key, nullptr);
  for (const Case& c : cases) {
    WriteRegistry(c.text);
    Bytes data(4);
    uint32_t size = 4;
    EXPECT_EQ(PlatRegQueryValue(key, "v", nullptr, data.data(), &size), c.status) << c.text;
    if (c.status == PLAT_ERROR_SUCCESS) {
      EXPECT_EQ(data, c.data) << c.text;
    }
  }
  PlatRegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyOnlyWithoutSubkeys) {
  PlatRegKey* key = Create("A\\B\\C");
  ASSERT_EQ(PlatRegSetValue(key, "v", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS);
  PlatRegKey* a = Open("A");
  EXPECT_EQ(PlatRegDeleteKey(a, "B"), PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(PlatRegDeleteKey(a, "B\\C"), PLAT_ERROR_SUCCESS);
  EXPECT_EQ(PlatRegDeleteKey(a, "B\\C"), PLAT_ERROR_FILE_NOT_FOUND);
  // The handle of a deleted key says so.
  uint32_t size = 0;
  EXPECT_EQ(PlatRegQueryValue(key, "v", nullptr, nullptr, &size), PLAT_ERROR_KEY_DELETED);
  EXPECT_EQ(ReadRegistry(), "[A\\B]\n");
  PlatRegCloseKey(key);
  PlatRegCloseKey(a);
}

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistryAndWritesMakeIt) {
  const std::string nested = dir_.File("deep/er/registry.reg");
  setenv("VELMORA_REGISTRY", nested.c_str(), 1);
  PlatRegKey* key = nullptr;
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key),
            PLAT_ERROR_FILE_NOT_FOUND);
  bool created = false;
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_ALL_ACCESS, &key, &created),
            PLAT_ERROR_SUCCESS);
  EXPECT_TRUE(created);
  EXPECT_EQ(ReadTextFile(nested), "[K]\n");
  PlatRegCloseKey(key);
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "k", PLAT_KEY_ALL_ACCESS, &key, &created),
            PLAT_ERROR_SUCCESS);
  EXPECT_FALSE(created);
  PlatRegCloseKey(key);
}

TEST_F(RegistryTest, RefusesNamesTheFileCannotHold) {
  PlatRegKey* key = nullptr;
  const std::string long_name(PLAT_REG_KEY_NAME_MAX + 1, 'k');
  // A first name that reads as the root's own ("[HKLM\\X]" is "[X]") would
  // lose the key on the next read.
  for (const char* bad :
       {"A\\B\x01", "-Root", long_name.c_str(), "HKLM\\X", "hkey_local_machine"}) {
    EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, bad, PLAT_KEY_ALL_ACCESS, &key, nullptr),
              PLAT_ERROR_INVALID_PARAMETER)
        << bad;
  }
  key = Create("Ok\\-Inner");  // only a root-level name could read as a deletion line
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(PlatRegSetValue(key, "tab\there", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS);
  EXPECT_EQ(PlatRegSetValue(key, "line\nbreak", PLAT_REG_DWORD, "\1\0\0\0", 4),
            PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Read(key, "tab\there").first, PLAT_REG_DWORD);
  PlatRegCloseKey(key);
}

TEST_F(RegistryTest, FileLocationFollowsTheEnvironment) {
  struct Case {
    const char* registry;
    const char* xdg;
    const char* home;
    const char* path;
  } const cases[] = {
      {"/r/file.reg", "/x", "/h", "/r/file.reg"},
      {nullptr, "/x", "/h", "/x/velmora/registry.reg"},
      {"", "/x", "/h", "/x/velmora/registry.reg"},
      {nullptr, nullptr, "/h", "/h/.config/velmora/registry.reg"},
      {nullptr, "", "/h", "/h/.config/velmora/registry.reg"},
  };
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  const char* saved_xdg = getenv("XDG_CONFIG_HOME");
  const std::string xdg_copy = saved_xdg ? saved_xdg : "";
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    set("VELMORA_REGISTRY", c.registry);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    char path[256];
    EXPECT_EQ(PlatRegPath(path, sizeof path), strlen(c.path));
    EXPECT_STREQ(path, c.path);
  }
  set("HOME", saved_home.empty() ? nullptr : saved_home.c_str());
  set("XDG_CONFIG_HOME", saved_xdg ? xdg_copy.c_str() : nullptr);
}

// A reader never sees a half-written file while another thread rewrites it.
TEST_F(RegistryTest, ReadersNeverSeeAPartialFile) {
  PlatRegKey* key = Create("K");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(PlatRegSetValue(key, "v", PLAT_REG_BINARY, "", 0), PLAT_ERROR_SUCCESS);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    PlatRegKey* mine = Open("K", PLAT_KEY_READ);
    while (!done.load()) {
      uint32_t size = 0;
      if (PlatRegQueryValue(mine, "v", nullptr, nullptr, &size) != PLAT_ERROR_SUCCESS) ++bad;
    }
    PlatRegCloseKey(mine);
  });
  std::string data;
  for (int i = 0; i < 150; ++i) {
    data.append(97, static_cast<char>('a' + i % 26));
    ASSERT_EQ(
        PlatRegSetValue(key, "v", PLAT_REG_BINARY, data.data(), static_cast<uint32_t>(data.size())),
        PLAT_ERROR_SUCCESS);
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(Read(key, "v").second, B(data));
  PlatRegCloseKey(key);
}

// A store of the value K\\v = n after a long comment, as another program
// writes it. One comment line of almost three pages: a read may find a
// write of it done up to a page of the file, and no page ends at a line end
// (which no reader can tell from the end of a whole store).
std::string StoreOf(uint32_t n) {
  std::string text = ";";
  for (int i = 0; i < 200; ++i)
    text += " a part of a long comment, as a hand-written store may have";
  text += "\n";
  char value[32];
  snprintf(value, sizeof value, "\"v\"=dword:%08x\n", n);
  return text + "[K]\n" + value;
}

// What an editor does that saves in place: truncate, then write (here
// perhaps only the first part of what it saves).
void RewriteInPlace(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) perror("rewrite");
  close(fd);
}

// The rest of text, from `from` on, written after a first part of it.
void FinishInPlace(const std::string& path, const std::string& text, size_t from) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  const size_t rest = text.size() - from;
  if (pwrite(fd, text.data() + from, rest, static_cast<off_t>(from)) != static_cast<ssize_t>(rest))
    perror("finish");
  close(fd);
}

// The file's times set long past, as if it had been written then: what a
// store that has settled looks like, without waiting for it.
void Backdate(const std::string& path) {
  timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) perror("backdate");
}

class RegistryInPlaceTest : public RegistryTest {
 protected:
  // K\\v as a read now finds it; the status of the read.
  PlatRegStatus ReadV(uint32_t* n) {
    PlatRegKey* key = nullptr;
    PlatRegStatus status = PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key);
    if (status != PLAT_ERROR_SUCCESS) return status;
    uint32_t size = sizeof *n;
    status = PlatRegQueryValue(key, "v", nullptr, n, &size);
    PlatRegCloseKey(key);
    return status;
  }
};

// Another program rewrites the store in place again and again while three
// threads read it, each rewrite caught half-written (emptied, cut in the
// value's line, cut in a comment) until a read has found it so: every read
// finds one of its whole texts; none finds it empty, a part of it, or a
// value cut short ("dword:0000" reads as 0), nor reports it.
TEST_F(RegistryInPlaceTest, ReadsOfAStoreRewrittenInPlaceFindItWhole) {
  // Long enough that the rest is surely written within it.
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  const std::string texts[2] = {StoreOf(1), StoreOf(2)};
  const size_t cuts[] = {0, texts[0].size() - 5, texts[0].size() / 2};
  WriteRegistry(texts[0]);
  std::atomic<bool> done{false};
  std::atomic<int> whole{0}, bad{0};
  std::string first_bad;
  std::mutex first_bad_lock;
  RunWithDeadline(std::chrono::seconds(90), [&] {
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
      readers.emplace_back([&] {
        while (!done.load()) {
          uint32_t n = 0;
          const PlatRegStatus status = ReadV(&n);
          if (status == PLAT_ERROR_SUCCESS && (n == 1 || n == 2)) {
            ++whole;
          } else if (bad++ == 0) {
            std::lock_guard<std::mutex> guard(first_bad_lock);
            first_bad =
                "status " + std::to_string(status) + ", v " + std::to_string(n) + ", " + Detail();
          }
        }
      });
    }
    for (uint32_t i = 1; i <= 30; ++i) {
      const std::string& text = texts[i % 2];
      // Every read from here on finds the last text whole, and parses
      // nothing until the file changes.
      uint32_t n = 0;
      EXPECT_EQ(ReadV(&n), PLAT_ERROR_SUCCESS) << i;
      EXPECT_EQ(n, (i + 1) % 2 + 1) << i;
      const uint64_t before = PlatRegParseCount();
      const size_t cut = cuts[i % 3];
      RewriteInPlace(registry(), text.substr(0, cut));
      EXPECT_TRUE(WaitUntil([&] { return PlatRegParseCount() > before; })) << i;
      FinishInPlace(registry(), text, cut);
    }
    done = true;
    for (std::thread& reader : readers)
      reader.join();
  });
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
  EXPECT_EQ(bad.load(), 0) << first_bad;
  EXPECT_GT(whole.load(), 0);
}

// A read that finds the store just emptied, or cut short, by a rewrite in
// place waits for the rest of it instead of taking what it found.
TEST_F(RegistryInPlaceTest, AReadWaitsForAStoreCaughtHalfWritten) {
  // Long enough that the rest is surely written within it.
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  const std::string whole = StoreOf(2);
  const struct {
    const char* name;
    std::string part;
  } cases[] = {
      {"emptied", ""},
      {"cut in the value", whole.substr(0, whole.size() - 5)},
      {"cut in a comment", whole.substr(0, 100)},
  };
  for (const auto& c : cases) {
    WriteRegistry(StoreOf(1));
    uint32_t n = 0;
    ASSERT_EQ(ReadV(&n), PLAT_ERROR_SUCCESS);
    ASSERT_EQ(n, 1u);
    RewriteInPlace(registry(), c.part);
    const uint64_t before = PlatRegParseCount();
    PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
    RunWithDeadline(std::chrono::seconds(60), [&] {
      std::thread reader([&] { status = ReadV(&n); });
      // It has read the part; the rest comes.
      EXPECT_TRUE(WaitUntil([&] { return PlatRegParseCount() > before; })) << c.name;
      RewriteInPlace(registry(), whole);
      reader.join();
    });
    EXPECT_EQ(status, PLAT_ERROR_SUCCESS) << c.name << ": " << Detail();
    EXPECT_EQ(n, 2u) << c.name;
  }
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
}

// A store that is caught half-written every time it is read is reported,
// after eight reads, not taken as it was read.
TEST_F(RegistryInPlaceTest, AStoreNeverReadWholeIsReported) {
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  WriteRegistry(StoreOf(1));
  const std::string first = "[K]\n\"v\"=dword:0";
  RewriteInPlace(registry(), first);
  const uint64_t before = PlatRegParseCount();
  PlatRegStatus status = PLAT_ERROR_SUCCESS;
  std::string detail;
  RunWithDeadline(std::chrono::seconds(60), [&] {
    std::thread reader([&] {
      uint32_t n = 0;
      status = ReadV(&n);
      detail = Detail();
    });
    // Each read finds another part.
    for (uint64_t i = 1; i < 8; ++i) {
      if (!WaitUntil([&] { return PlatRegParseCount() >= before + i; })) {
        ADD_FAILURE() << "read " << i << " was the last";
        break;
      }
      RewriteInPlace(registry(), "[K]\n\"v\"=dword:" + std::to_string(i));
    }
    reader.join();
  });
  EXPECT_EQ(status, PLAT_ERROR_CANTREAD);
  EXPECT_EQ(detail, registry() +
                        ": changed while it was read, 8 times, and never read whole: is another "
                        "program rewriting it?");
  EXPECT_EQ(PlatRegParseCount(), before + 8);
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
}

// A write reads the store, changes it and replaces it: a store that another
// program is writing in place, caught cut at a line end (which reads as a
// whole store), is waited for until it has settled, so that the write never
// makes the cut the store.
TEST_F(RegistryInPlaceTest, AWriteWaitsForAStoreBeingWrittenToSettle) {
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  WriteRegistry("[A]\n\"v\"=dword:00000001\n");
  Backdate(registry());
  const std::string edited = "[A]\n\"v\"=dword:00000003\n\n[B]\n\"v\"=dword:00000002\n";
  const size_t cut = edited.find("\n\n") + 1;
  RewriteInPlace(registry(), edited.substr(0, cut));
  const uint64_t before = PlatRegParseCount();
  PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
  RunWithDeadline(std::chrono::seconds(60), [&] {
    std::thread writer([&] {
      PlatRegKey* key = nullptr;
      status = PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "C", PLAT_KEY_ALL_ACCESS, &key, nullptr);
      PlatRegCloseKey(key);
    });
    // It has read the cut store; the rest comes, and the store then stays
    // as it is.
    EXPECT_TRUE(WaitUntil([&] { return PlatRegParseCount() > before; }));
    FinishInPlace(registry(), edited, cut);
    Backdate(registry());
    writer.join();
  });
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
  EXPECT_EQ(status, PLAT_ERROR_SUCCESS) << Detail();
  EXPECT_EQ(ReadRegistry(), edited + "\n[C]\n");
}

// What the hook of a read does to the store: the next changes of it, each
// between a read's look at the file and its read of the bytes, as another
// program that writes it again and again. Each change leaves the file as if
// written long ago, so that a wait for it to settle ends at once.
std::atomic<int> g_changes_left{0};
std::atomic<int> g_reads_hooked{0};

void ChangeDuringTheRead(const char* path) {
  const int read = g_reads_hooked++;
  if (g_changes_left-- <= 0) return;
  // Of two sizes by turns, so that each change shows in the file's stamp.
  RewriteInPlace(path, StoreOf(1) + (read % 2 ? ";\n" : ""));
  Backdate(path);
}

// A store that changes during a read is read again once it has settled,
// however often it changed during the read; one that changes during every
// read of it, 8 of them, is reported as never read whole.
TEST_F(RegistryInPlaceTest, AStoreThatChangesDuringEveryReadIsWaitedFor) {
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  const struct {
    const char* name;
    int changes;
    PlatRegStatus status;
    std::string detail;
  } cases[] = {
      {"during the first read", PLAT_FILE_READ_TRIES, PLAT_ERROR_SUCCESS, ""},
      {"during every read", 1000, PLAT_ERROR_CANTREAD,
       registry() +
           ": changed while it was read, 8 times, and never read whole: is another program "
           "rewriting it?"},
  };
  for (const auto& c : cases) {
    // A text no read has parsed yet, so that the first read reads the file.
    WriteRegistry(StoreOf(2) + "; " + c.name + "\n");
    g_changes_left = c.changes;
    g_reads_hooked = 0;
    PlatSetFileReadHook(ChangeDuringTheRead);
    uint32_t n = 0;
    PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
    RunWithDeadline(std::chrono::seconds(60), [&] { status = ReadV(&n); });
    PlatSetFileReadHook(nullptr);
    EXPECT_EQ(status, c.status) << c.name << ": " << Detail();
    EXPECT_EQ(Detail(), c.detail) << c.name;
    if (c.status == PLAT_ERROR_SUCCESS) {
      EXPECT_EQ(n, 1u) << c.name;
    } else {
      EXPECT_EQ(g_reads_hooked.load(), 8 * PLAT_FILE_READ_TRIES) << c.name;
    }
  }
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
}

// A write waits for the writers' lock only as long as a write holds it: a
// lock that another process holds longer (one stopped while it writes,
// another user's in a shared folder, held through a read-only file) fails
// the write with the lock's name; and a write that waits for a store being
// written to settle holds no lock meanwhile, so that none waits for it.
TEST_F(RegistryInPlaceTest, AWriteWaitsForTheLockOnlyAsLongAsAWriteTakes) {
  WriteRegistry("[K]\n");
  const std::string lock = registry() + ".lock";
  WriteTextFile(lock, "");
  const int other = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  setenv("VELMORA_TEST_STORE_LOCK_WAIT_MS", "50", 1);
  PlatRegKey* key = nullptr;
  RunWithDeadline(kTestWait, [&] {
    EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "New", PLAT_KEY_ALL_ACCESS, &key, nullptr),
              PLAT_ERROR_CANTWRITE);
  });
  unsetenv("VELMORA_TEST_STORE_LOCK_WAIT_MS");
  EXPECT_EQ(Detail(), lock + ": held by another process for 50 ms");
  EXPECT_EQ(ReadRegistry(), "[K]\n");
  flock(other, LOCK_UN);

  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  // Just rewritten, in a text no read has parsed yet.
  WriteRegistry("[K]\n; rewritten\n");
  const uint64_t before = PlatRegParseCount();
  PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
  RunWithDeadline(std::chrono::seconds(60), [&] {
    std::thread writer([&] {
      status = PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "New", PLAT_KEY_ALL_ACCESS, &key, nullptr);
      PlatRegCloseKey(key);
    });
    EXPECT_TRUE(WaitUntil([&] { return PlatRegParseCount() > before; }));
    EXPECT_TRUE(WaitUntil([&] { return flock(other, LOCK_EX | LOCK_NB) == 0; }));
    flock(other, LOCK_UN);
    Backdate(registry());
    writer.join();
  });
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
  close(other);
  EXPECT_EQ(status, PLAT_ERROR_SUCCESS) << Detail();
  EXPECT_EQ(ReadRegistry(), "[K]\n\n[New]\n");
}

// The store on a file system of whole seconds (ext4 with 128-byte inodes),
// where a file's time cannot tell two changes within its second.
class RegistryWholeSecondsTest : public RegistryInPlaceTest {
 protected:
  // Runs body with registry() there; false, with why, where no such file
  // system can be mounted.
  bool OnWholeSeconds(const std::function<void()>& body, std::string* why) {
    const std::string saved = registry_;
    const bool ran = RunOnWholeSecondsFileSystem(
        [&](const std::string& dir) {
          registry_ = dir + "/registry.reg";
          setenv("VELMORA_REGISTRY", registry_.c_str(), 1);
          body();
        },
        why);
    registry_ = saved;
    setenv("VELMORA_REGISTRY", registry_.c_str(), 1);
    return ran;
  }
};

// The clock that the store's settling reads, simulated: each look at it is
// a while after the one before, so that a wait for the store to settle
// passes as the library looks, whatever the machine's load.
constexpr int64_t kSecondNs = 1000000000;
constexpr int64_t kLookNs = 10000000;
std::atomic<int64_t> g_now_ns{0};

int64_t SimulatedNow() { return g_now_ns += kLookNs; }

// Another program writing the store, by that clock: what the file holds
// when it has been writing the text `whole` for elapsedNs.
using Writing = std::string (*)(const std::string& whole, int64_t elapsedNs);

// An editor that saves in place: it empties the file, and writes it whole
// 0.3 s later.
std::string EditorSavingInPlace(const std::string& whole, int64_t elapsedNs) {
  return elapsedNs < 300000000 ? "" : whole;
}

// A writer of a line every 10 ms.
std::string LineByLine(const std::string& whole, int64_t elapsedNs) {
  size_t end = 0;
  for (int64_t line = 0; line <= elapsedNs / 10000000 && end < whole.size(); ++line)
    end = whole.find('\n', end) + 1;
  return whole.substr(0, end);
}

struct Script {
  std::string whole;
  Writing writing;
  int64_t start;
  std::string holds;  // what the file holds
};
Script g_script;

// The writer of the script does what it has done by now, at each read of
// the store (a read takes a look's while too); the file's time is the
// whole second of the write, as the file system keeps it.
void WriteByTheScript(const char* path) {
  const int64_t now = SimulatedNow();
  const std::string due = g_script.writing(g_script.whole, now - g_script.start);
  if (due == g_script.holds) return;
  RewriteInPlace(path, due);
  g_script.holds = due;
  const timespec second{static_cast<time_t>(now / kSecondNs), 0};
  const timespec times[2] = {second, second};
  if (utimensat(AT_FDCWD, path, times, 0) != 0) perror("utimensat");
}

// K\\v = n after 199 other values, a line each.
std::string LinesOf(uint32_t n) {
  std::string text = "[K]\n";
  char line[40];
  for (int i = 0; i < 199; ++i) {
    snprintf(line, sizeof line, "\"v%03d\"=dword:%08x\n", i, i);
    text += line;
  }
  snprintf(line, sizeof line, "\"v\"=dword:%08x\n", n);
  return text + line;
}

// A store that another program is writing (an editor saving in place, a
// writer of a line at a time) keeps one time through a second: it is
// waited for until that second is past by 2 s and the settling time, and
// so are the reads again after a read during which it changed. No read
// takes it emptied or cut, no write makes it the store, none gives up.
TEST_F(RegistryWholeSecondsTest, NoReadOrWriteTakesAStoreAnotherProgramIsWriting) {
  const struct {
    const char* name;
    Writing writing;
  } writers[] = {{"an editor saving in place", EditorSavingInPlace},
                 {"a writer of a line at a time", LineByLine}};
  const std::string whole = LinesOf(2);
  std::string why;
  const bool ran = OnWholeSeconds(
      [&] {
        PlatSetRealTimeFn(SimulatedNow);
        for (const auto& w : writers) {
          for (const bool write : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (write ? ", a write" : ", a read"));
            WriteRegistry(LinesOf(1));
            Backdate(registry());
            // The writer starts half a second into a second.
            timespec real{};
            clock_gettime(CLOCK_REALTIME, &real);
            g_now_ns = real.tv_sec * kSecondNs + kSecondNs / 2;
            g_script = Script{whole, w.writing, g_now_ns.load(), LinesOf(1)};
            WriteByTheScript(registry().c_str());
            PlatSetFileReadHook(WriteByTheScript);
            PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
            uint32_t n = 0;
            RunWithDeadline(std::chrono::seconds(60), [&] {
              if (write) {
                PlatRegKey* key = nullptr;
                status = PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "C", PLAT_KEY_ALL_ACCESS, &key,
                                          nullptr);
                PlatRegCloseKey(key);
              } else {
                status = ReadV(&n);
              }
            });
            PlatSetFileReadHook(nullptr);
            EXPECT_EQ(status, PLAT_ERROR_SUCCESS) << Detail();
            if (write) {
              const std::string store = ReadRegistry();
              EXPECT_TRUE(store == whole + "\n[C]\n")
                  << store.size() << " bytes, of " << whole.size() + 5 << ", ending "
                  << store.substr(store.size() < 40 ? 0 : store.size() - 40);
            } else {
              EXPECT_EQ(n, 2u);
            }
          }
        }
      },
      &why);
  if (!ran) GTEST_SKIP() << why;
}

// The library tells its own last write by the store's stamp and a
// checksum of its bytes, which the lock file keeps: another program's
// rewrite in place of the same size within the second (which keeps the
// stamp), caught half done, is no write of the library's, and is waited
// for as any other.
TEST_F(RegistryWholeSecondsTest, AWriteTellsItsLastWriteByMoreThanTheStamp) {
  setenv("VELMORA_TEST_STORE_SETTLE_MS", "30000", 1);
  const std::string mine = "[A]\n\"v\"=dword:00000001\n", theirs = "[B]\n\"v\"=dword:00000002\n";
  std::string why;
  const bool ran = OnWholeSeconds(
      [&] {
        PlatRegKey* key = Create("A");
        ASSERT_EQ(PlatRegSetValue(key, "v", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS);
        PlatRegCloseKey(key);
        ASSERT_EQ(ReadRegistry(), mine);
        // Their first line over the library's, within the second that the
        // library's write stamped.
        const int theirFile = open(registry().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(theirFile, 0);
        struct stat st;
        ASSERT_EQ(fstat(theirFile, &st), 0);
        const size_t cut = theirs.find('\n') + 1;
        ASSERT_EQ(pwrite(theirFile, theirs.data(), cut, 0), static_cast<ssize_t>(cut));
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(futimens(theirFile, times), 0);
        const uint64_t before = PlatRegParseCount();
        PlatRegStatus status = PLAT_ERROR_INVALID_PARAMETER;
        RunWithDeadline(std::chrono::seconds(60), [&] {
          std::thread writer([&] {
            PlatRegKey* made = nullptr;
            status =
                PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "C", PLAT_KEY_ALL_ACCESS, &made, nullptr);
            PlatRegCloseKey(made);
          });
          // It has read the half; the rest comes, and the store then stays
          // as it is.
          EXPECT_TRUE(WaitUntil([&] { return PlatRegParseCount() > before; }));
          const size_t rest = theirs.size() - cut;
          EXPECT_EQ(pwrite(theirFile, theirs.data() + cut, rest, static_cast<off_t>(cut)),
                    static_cast<ssize_t>(rest));
          close(theirFile);
          Backdate(registry());
          writer.join();
        });
        EXPECT_EQ(status, PLAT_ERROR_SUCCESS) << Detail();
        EXPECT_EQ(ReadRegistry(), theirs + "\n[C]\n");
      },
      &why);
  unsetenv("VELMORA_TEST_STORE_SETTLE_MS");
  if (!ran) GTEST_SKIP() << why;
}

// A file whose size is no count of its bytes (a /proc file says 0, a sysfs
// file 4096 and holds a few) named as the store is read to its end: refused
// as a store that does not parse, at its first line, not as one that keeps
// changing.
TEST_F(RegistryTest, AFileWhoseSizeIsNoCountOfItsBytesIsReadToItsEnd) {
  std::vector<std::string> files;
  struct stat st;
  if (stat("/proc/version", &st) == 0 && st.st_size == 0) files.push_back("/proc/version");
  if (const std::string sysfs = SysfsFileLargerThanItsBytes(); !sysfs.empty())
    files.push_back(sysfs);
  if (files.empty()) GTEST_SKIP() << "no /proc file of no size, nor a sysfs file, here";
  for (const std::string& path : files) {
    std::string text, why;
    EXPECT_EQ(PlatFileReadAll(path.c_str(), PLAT_REG_FILE_MAX, &text, &why), 0) << path << why;
    EXPECT_EQ(text, ReadTextFile(path));
    EXPECT_FALSE(text.empty()) << path;
    setenv("VELMORA_REGISTRY", path.c_str(), 1);
    PlatRegKey* key = nullptr;
    EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_READ, &key), PLAT_ERROR_BADDB);
    EXPECT_EQ(Detail().rfind(path + ":1: expected a [key] line", 0), 0u) << Detail();
  }
}

// The names in directory, sorted, but for those given.
std::vector<std::string> Others(const std::string& directory,
                                const std::vector<std::string>& known) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && std::find(known.begin(), known.end(), name) == known.end())
        names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The clock of files' times (a coarse one), in nanoseconds.
int64_t FileClockNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Whether directory holds a file but those given written after `since`.
bool WrittenSince(const std::string& directory, const std::vector<std::string>& known,
                  int64_t since) {
  for (const std::string& name : Others(directory, known)) {
    struct stat st;
    if (stat((directory + "/" + name).c_str(), &st) == 0 &&
        int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec > since)
      return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += name + " ";
  return text;
}

// Writers killed while they write the store (between the temporary file
// and its rename) leave one file beside it at most, and the next write takes
// it away; the store stays whole.
TEST_F(RegistryTest, KilledWritersLeaveNoPileOfFiles) {
  // Large enough that a write takes a while.
  std::string text = "[K]\n";
  for (int i = 0; i < 20000; ++i)
    text += "\"n" + std::to_string(i) + "\"=dword:00000001\n";
  WriteRegistry(text);
  const std::vector<std::string> known = {"registry.reg", "registry.reg.lock"};
  RunWithDeadline(std::chrono::seconds(100), [&] {
    for (int round = 0; round < 10; ++round) {
      const int64_t started = FileClockNow();
      const pid_t writer = fork();
      ASSERT_GE(writer, 0);
      if (writer == 0) {
        alarm(60);
        PlatRegKey* key = nullptr;
        PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_ALL_ACCESS, &key);
        for (uint32_t n = 0;; ++n)
          PlatRegSetValue(key, "v", PLAT_REG_DWORD, &n, sizeof n);
      }
      // Killed while a temporary file of its own is there (it reads the
      // store first, which takes longer than a tick of the files' clock).
      EXPECT_TRUE(WaitUntil([&] { return WrittenSince(dir_.path(), known, started); })) << round;
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
    }
  });
  EXPECT_LE(Others(dir_.path(), known).size(), 1u) << Joined(Others(dir_.path(), known));
  PlatRegKey* key = Open("K");
  ASSERT_NE(key, nullptr) << Detail();
  EXPECT_EQ(PlatRegSetValue(key, "v", PLAT_REG_DWORD, "\7\0\0\0", 4), PLAT_ERROR_SUCCESS);
  EXPECT_EQ(Read(key, "v"), std::make_pair(PLAT_REG_DWORD, Bytes{7, 0, 0, 0}));
  EXPECT_EQ(Read(key, "n19999"), std::make_pair(PLAT_REG_DWORD, Bytes{1, 0, 0, 0}));
  PlatRegCloseKey(key);
  EXPECT_EQ(Others(dir_.path(), known), std::vector<std::string>{});
}

// A store that is a symbolic link is written through it: the link stays,
// and the file it leads to (through relative links too, or several, or
// one not made yet) gets the change, with the lock and the temporary file
// beside it.
TEST_F(RegistryTest, ALinkedStoreIsWrittenThroughItsLinks) {
  ASSERT_EQ(mkdir(dir_.File("real").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir_.File("conf").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, where it points
    std::string target;
  } cases[] = {
      {"absolute", {{"conf/a.reg", dir_.File("real/a.reg")}}, "real/a.reg"},
      {"relative", {{"conf/b.reg", "../real/b.reg"}}, "real/b.reg"},
      {"two links", {{"conf/c.reg", "c2.reg"}, {"conf/c2.reg", "../real/c.reg"}}, "real/c.reg"},
      {"to no file yet", {{"conf/d.reg", "../real/d.reg"}}, "real/d.reg"},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) != "to no file yet") WriteTextFile(dir_.File(c.target), "[Old]\n");
    for (const auto& [link, to] : c.links)
      ASSERT_EQ(symlink(to.c_str(), dir_.File(link).c_str()), 0) << link;
    setenv("VELMORA_REGISTRY", dir_.File(c.links[0].first).c_str(), 1);
    PlatRegKey* key = Create("K");
    ASSERT_NE(key, nullptr) << c.name << ": " << Detail();
    EXPECT_EQ(PlatRegSetValue(key, "v", PLAT_REG_DWORD, "\1\0\0\0", 4), PLAT_ERROR_SUCCESS)
        << c.name;
    PlatRegCloseKey(key);
    for (const auto& [link, to] : c.links) {
      char read[256] = {};
      EXPECT_EQ(readlink(dir_.File(link).c_str(), read, sizeof read - 1),
                static_cast<ssize_t>(to.size()))
          << c.name << ": " << link;
      EXPECT_EQ(read, to) << c.name;
    }
    const std::string expected = std::string(c.name) == "to no file yet"
                                     ? "[K]\n\"v\"=dword:00000001\n"
                                     : "[Old]\n\n[K]\n\"v\"=dword:00000001\n";
    EXPECT_EQ(ReadTextFile(dir_.File(c.target)), expected) << c.name;
    struct stat st;
    EXPECT_EQ(stat(dir_.File(c.target + ".lock").c_str(), &st), 0) << c.name;
  }
  // Beside the links, nothing but the links.
  EXPECT_EQ(Others(dir_.File("conf"), {}),
            (std::vector<std::string>{"a.reg", "b.reg", "c.reg", "c2.reg", "d.reg"}));
  EXPECT_EQ(Others(dir_.File("real"), {}),
            (std::vector<std::string>{"a.reg", "a.reg.lock", "b.reg", "b.reg.lock", "c.reg",
                                      "c.reg.lock", "d.reg", "d.reg.lock"}));
}

// A killed writer's temporary file (PATH.new.PID.RANDOM) is taken away by
// the next write once its process is gone, and only then; the one name that
// older versions used goes too (only a writer holding the lock wrote it).
TEST_F(RegistryTest, AWriteTakesAwayWhatOnlyWritersThatAreGoneLeft) {
  WriteRegistry("[K]\n");
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    alarm(60);
    pause();
    _exit(0);
  }
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const auto temp = [](pid_t pid) {
    return "registry.reg.new." + std::to_string(pid) + ".0123456789abcdef";
  };
  for (const std::string& name : {temp(live), temp(gone), std::string("registry.reg.new")})
    WriteTextFile(dir_.File(name), "[Left]\n");
  PlatRegKey* key = Create("New");
  PlatRegCloseKey(key);
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  EXPECT_EQ(ReadRegistry(), "[K]\n\n[New]\n");
  EXPECT_EQ(Others(dir_.path(), {"registry.reg", "registry.reg.lock"}),
            std::vector<std::string>{temp(live)});
}

// Eight processes writing the store at once, through a link to a file not
// made yet, lose none of their values; the link stays, and beside the file
// there is nothing but its lock.
TEST_F(RegistryTest, EightProcessesWritingThroughALinkLoseNothing) {
  ASSERT_EQ(symlink("real.reg", registry().c_str()), 0);
  constexpr uint32_t kValues = 25;
  const auto keyOf = [](int process) { return "P" + std::to_string(process); };
  ASSERT_TRUE(RunInChildren(8, [&](int process) {
    PlatRegKey* key = nullptr;
    if (PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, keyOf(process).c_str(), PLAT_KEY_ALL_ACCESS, &key,
                         nullptr) != PLAT_ERROR_SUCCESS)
      return 1;
    for (uint32_t i = 0; i < kValues; ++i) {
      const std::string name = "v" + std::to_string(i);
      if (PlatRegSetValue(key, name.c_str(), PLAT_REG_DWORD, &i, sizeof i) != PLAT_ERROR_SUCCESS)
        return 2;
    }
    PlatRegCloseKey(key);
    return 0;
  }));
  for (int process = 0; process < 8; ++process) {
    PlatRegKey* key = Open(keyOf(process).c_str());
    ASSERT_NE(key, nullptr) << Detail();
    for (uint32_t i = 0; i < kValues; ++i) {
      const auto n = static_cast<unsigned char>(i);
      EXPECT_EQ(Read(key, ("v" + std::to_string(i)).c_str()),
                std::make_pair(PLAT_REG_DWORD, Bytes{n, 0, 0, 0}))
          << process << " " << i;
    }
    PlatRegCloseKey(key);
  }
  struct stat st;
  ASSERT_EQ(lstat(registry().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Others(dir_.path(), {}),
            (std::vector<std::string>{"real.reg", "real.reg.lock", "registry.reg"}));
}

// Nothing beside the store is opened through a link: a .lock that is a
// link fails the write and leaves what it leads to as it was.
TEST_F(RegistryTest, AWriteOpensNoLinkBesideTheStore) {
  WriteRegistry("[K]\n");
  WriteTextFile(dir_.File("mine"), "mine\n");
  const struct {
    const char* name;
    const char* to;
  } cases[] = {{"to no file", "made"}, {"to a file", "mine"}};
  const std::string lock = registry() + ".lock";
  for (const auto& c : cases) {
    ASSERT_EQ(symlink(c.to, lock.c_str()), 0) << c.name;
    PlatRegKey* key = nullptr;
    EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "New", PLAT_KEY_ALL_ACCESS, &key, nullptr),
              PLAT_ERROR_CANTWRITE)
        << c.name;
    EXPECT_EQ(Detail(), lock + ": " + strerror(ELOOP)) << c.name;
    unlink(lock.c_str());
    EXPECT_EQ(ReadRegistry(), "[K]\n") << c.name;
  }
  EXPECT_EQ(ReadTextFile(dir_.File("mine")), "mine\n");
  EXPECT_EQ(Others(dir_.path(), {}), (std::vector<std::string>{"mine", "registry.reg"}));
}

// A store linked to something that is no regular file is refused as a read
// refuses it, before anything is made beside what the link leads to.
TEST_F(RegistryTest, AStoreLinkedToNoFileIsRefusedBeforeAnythingIsMade) {
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir_.File("folder").c_str(), 0700), 0);
  const struct {
    const char* to;
    const char* cause;
  } cases[] = {{"fifo", "not a regular file"}, {"folder", "cannot read: Is a directory"}};
  for (const auto& c : cases) {
    const std::string link = dir_.File(std::string(c.to) + ".reg");
    ASSERT_EQ(symlink(c.to, link.c_str()), 0) << c.to;
    setenv("VELMORA_REGISTRY", link.c_str(), 1);
    PlatRegKey* key = nullptr;
    RunWithDeadline(kTestWait, [&] {
      EXPECT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "K", PLAT_KEY_ALL_ACCESS, &key, nullptr),
                PLAT_ERROR_CANTREAD)
          << c.to;
    });
    EXPECT_EQ(Detail(), link + ": " + c.cause);
  }
  EXPECT_EQ(Others(dir_.path(), {}),
            (std::vector<std::string>{"fifo", "fifo.reg", "folder", "folder.reg"}));
  EXPECT_EQ(Others(dir_.File("folder"), {}), std::vector<std::string>{});
}

// Whether every folder above path lets others through.
bool OthersMayReach(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    struct stat st;
    if (stat(path.substr(0, at).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
  }
  return true;
}

// In a folder that every user writes to (sticky, as /tmp), another user's
// files beside the store do not stop a write: each writer has a temporary
// file of its own, and another user's lock file serves read-only. A second
// user needs root to be; skipped without.
TEST_F(RegistryTest, AnotherUsersFilesInASharedFolderStopNoWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to write as a second user";
  if (!OthersMayReach(dir_.path())) GTEST_SKIP() << "other users cannot reach " << dir_.path();
  constexpr uid_t kWriter = 4243, kOther = 4242;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0711), 0);
  const std::string shared = dir_.File("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string store = shared + "/registry.reg";
  setenv("VELMORA_REGISTRY", store.c_str(), 1);
  const struct {
    const char* name;
    std::vector<std::string> planted;
  } cases[] = {
      {"a temporary file", {"registry.reg.new"}},
      {"a temporary file and the lock file", {"registry.reg.new", "registry.reg.lock"}},
  };
  for (const auto& c : cases) {
    WriteTextFile(store, "[K]\n");
    ASSERT_EQ(chown(store.c_str(), kWriter, kWriter), 0);
    for (const std::string& name : c.planted) {
      WriteTextFile(shared + "/" + name, "");
      ASSERT_EQ(chown((shared + "/" + name).c_str(), kOther, kOther), 0);
    }
    EXPECT_TRUE(RunInChildren(1, [&](int) {
      if (setgroups(0, nullptr) != 0 || setgid(kWriter) != 0 || setuid(kWriter) != 0) return 9;
      PlatRegKey* key = Open("K");
      const PlatRegStatus status = PlatRegSetValue(key, "v", PLAT_REG_DWORD, "\1\0\0\0", 4);
      if (status != PLAT_ERROR_SUCCESS) fprintf(stderr, "%s\n", Detail().c_str());
      return status == PLAT_ERROR_SUCCESS ? 0 : 1;
    })) << c.name;
    EXPECT_EQ(ReadTextFile(store), "[K]\n\"v\"=dword:00000001\n") << c.name;
    for (const std::string& name : c.planted) {
      struct stat st;
      EXPECT_EQ(stat((shared + "/" + name).c_str(), &st), 0) << c.name << ": " << name;
      EXPECT_EQ(st.st_uid, kOther) << c.name << ": " << name;
    }
    for (const std::string& name : Others(shared, {}))
      unlink((shared + "/" + name).c_str());
  }
}

}  // namespace
