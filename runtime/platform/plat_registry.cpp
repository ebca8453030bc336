#include "runtime/platform/plat_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/plat_fd.h"
#include "runtime/platform/plat_file.h"
#include "runtime/platform/plat_mutex.h"
#include "runtime/platform/plat_regfile.h"
#include "runtime/platform/plat_registry_write.h"
#include "runtime/platform/plat_time.h"

// A handle names its key by path: every call finds the key afresh in the
// file, so handles stay valid across other processes' changes (a key deleted
// meanwhile gives PLAT_ERROR_KEY_DELETED).
struct PlatRegKey {
  bool root;
  uint32_t access;
  std::string file;
  std::vector<std::string> path;
};

PlatRegKey PlatRegRoot{true, PLAT_KEY_ALL_ACCESS, {}, {}};

namespace {

thread_local std::string t_detail;
// Writers of this process queue here; the flock orders them with other
// processes. Taken before g_snapshot_lock: a writer reads the store too.
PlatMutex g_write_lock;

// The store as last read, and the text it was parsed from (or why that
// failed). Every reader reads the whole file and parses it again only when
// its bytes differ from that text: the many reads of start-up then cost a
// read of the file each, not a parse, however large the store.
struct Snapshot {
  std::string text;
  bool parsed;
  RegParseError error;  // when not parsed
  RegStore store;
};

PlatMutex g_snapshot_lock PLAT_ACQUIRED_AFTER(g_write_lock);
std::shared_ptr<const Snapshot> g_snapshot PLAT_GUARDED_BY(g_snapshot_lock);
// The file's stamp when the snapshot was last believed.
PlatFileStamp g_snapshot_stamp PLAT_GUARDED_BY(g_snapshot_lock){};
std::atomic<uint64_t> g_parses{0};

}  // namespace

// What takes the store's locks. Only this file can hold them, and the
// header cannot name them: the rules are declared here, ahead of every
// caller.
PlatRegStatus PlatRegOpenKey(PlatRegKey* parent, const char* subkey, uint32_t access,
                             PlatRegKey** result) PLAT_REQUIRES(!g_snapshot_lock);
PlatRegStatus PlatRegCreateKey(PlatRegKey* parent, const char* subkey, uint32_t access,
                               PlatRegKey** result, bool* created)
    PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock);
PlatRegStatus PlatRegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data,
                                uint32_t* size) PLAT_REQUIRES(!g_snapshot_lock);
PlatRegStatus PlatRegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data,
                              uint32_t size) PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock);
PlatRegStatus PlatRegDeleteValue(PlatRegKey* key, const char* name)
    PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock);
PlatRegStatus PlatRegDeleteKey(PlatRegKey* parent, const char* subkey)
    PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock);
PlatRegStatus PlatRegEnumValue(PlatRegKey* key, uint32_t index, char* name, uint32_t* name_size,
                               uint32_t* type, void* data, uint32_t* data_size)
    PLAT_REQUIRES(!g_snapshot_lock);
PlatRegStatus PlatRegEnumKey(PlatRegKey* key, uint32_t index, char* name, uint32_t* name_size)
    PLAT_REQUIRES(!g_snapshot_lock);
size_t PlatRegValuePlace(PlatRegKey* key, const char* name, char* buffer, size_t room)
    PLAT_REQUIRES(!g_snapshot_lock);
PlatRegStatus PlatRegReadAhead(void) PLAT_REQUIRES(!g_snapshot_lock);

namespace {

// A store that reads as empty, cannot be parsed or ends in a line cut short
// (no line end) while its file changed less than this ago is not believed
// at once: another program may be rewriting it in place (truncating it,
// then writing), and the file is read again once it changes or has stayed
// as it is for this long. A file cut exactly at a line end cannot be told
// from a whole one by a reader; a write, which would make such a cut
// store the store for good, takes only a store that has stayed as it is
// for this long (or that the library's last write left).
constexpr uint32_t kSettleMs = 200;
constexpr char kSettleEnv[] = "VELMORA_TEST_STORE_SETTLE_MS";
// A time of whole seconds (ext4 with 128-byte inodes, ext3, some network
// file systems; FAT keeps 2 s) is up to this much before the change it
// stamps: such a file has stayed as it is for the settling time only that
// much later.
constexpr int64_t kWholeSecondsNs = 2000000000;
// Reads of a store that keeps changing that way before it is reported.
constexpr int kRereads = 8;
// How long a write waits for the writers' lock, which a write of the
// library holds only while it reads and replaces the store.
constexpr uint32_t kLockWaitMs = 5000;
constexpr char kLockWaitEnv[] = "VELMORA_TEST_STORE_LOCK_WAIT_MS";

int64_t SettleNs() { return int64_t{PlatTestWait(kSettleEnv, kSettleMs)} * 1000000; }

std::string ResolvePath() {
  const char* env = getenv("VELMORA_REGISTRY");
  if (env && *env) return env;
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/velmora/registry.reg";
  const char* home = getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/velmora/registry.reg";
  return {};
}

PlatRegStatus Fail(PlatRegStatus status, const std::string& detail) {
  t_detail = detail;
  return status;
}

PlatRegStatus ErrnoStatus(int err, PlatRegStatus otherwise) {
  return (err == EACCES || err == EPERM || err == EROFS) ? PLAT_ERROR_ACCESS_DENIED : otherwise;
}

PlatRegStatus NoFile() {
  return Fail(PLAT_ERROR_CANTREAD, "no registry file: neither VELMORA_REGISTRY nor HOME is set");
}

// Whether the file holds exactly text, read as PlatFileReadAll reads it
// (never blocking, a regular file only) but compared piece by piece, so that
// no copy of a large store is made. False on any doubt: the caller then
// reads the file whole and learns why.
bool FileHolds(const std::string& file, std::string_view text) {
  const int fd = PlatOpen(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<uint64_t>(st.st_size) == text.size();
  char chunk[65536];
  size_t done = 0;
  while (same) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && done == text.size();
      break;
    }
    const auto got = static_cast<size_t>(n);
    same = got <= text.size() - done && memcmp(chunk, text.data() + done, got) == 0;
    done += got;
  }
  close(fd);
  return same;
}

// How long after its time a file stamped so may still have changed less
// than the settling time ago.
int64_t SettleSpanNs(const PlatFileStamp& stamp, int64_t settleNs) {
  return stamp.modified_ns % 1000000000 == 0 ? settleNs + kWholeSecondsNs : settleNs;
}

// Whether the file may have changed less than the settling time ago (or is
// stamped that little ahead of this clock).
bool Settling(const PlatFileStamp& stamp, int64_t settleNs) {
  const int64_t age = PlatRealTimeNs() - stamp.modified_ns;
  const int64_t span = SettleSpanNs(stamp, settleNs);
  return age < span && age > -span;
}

// Until the file's stamp moves or it has settled, whichever comes first.
void AwaitChange(const std::string& file, const PlatFileStamp& stamp, int64_t settleNs) {
  const timespec pause{0, 200000};
  PlatFileStamp now{};
  for (int64_t waited = 0; waited < SettleSpanNs(stamp, settleNs); waited += pause.tv_nsec) {
    if (!PlatFileStampOf(file.c_str(), &now) || !(now == stamp) || !Settling(stamp, settleNs))
      return;
    nanosleep(&pause, nullptr);
  }
}

// Until the file last changed the settling time ago, for that long at most:
// a file that changes again and again is waited for as one that changed
// once, not read again at each change.
void AwaitSettled(const std::string& file, int64_t settleNs) {
  const timespec pause{0, 200000};
  PlatFileStamp now{};
  for (int64_t waited = 0;; waited += pause.tv_nsec) {
    if (!PlatFileStampOf(file.c_str(), &now) || !Settling(now, settleNs) ||
        waited >= SettleSpanNs(now, settleNs))
      return;
    nanosleep(&pause, nullptr);
  }
}

PlatRegStatus NeverWhole(const std::string& file) {
  return Fail(PLAT_ERROR_CANTREAD, file + ": changed while it was read, " +
                                       std::to_string(kRereads) +
                                       " times, and never read whole: is another program "
                                       "rewriting it?");
}

PlatRegStatus Verdict(const std::string& file, const Snapshot& snapshot) {
  if (snapshot.parsed) return PLAT_ERROR_SUCCESS;
  return Fail(PLAT_ERROR_BADDB,
              file + ":" + std::to_string(snapshot.error.line) + ": " + snapshot.error.message);
}

// What a read does with a store that another program may be writing: waits
// for it to settle (a reader), or returns kUnsettled (a write, which waits
// without holding the writers' lock).
enum class IfUnsettled {
  Wait,
  Tell
};
constexpr PlatRegStatus kUnsettled = -1;

// The store the file now holds. A file is read whole, again when it changed
// during the read (after it has settled, when it kept changing); a read that
// gives an empty, broken or cut store while the file has just changed waits
// for it to settle and reads it again, and a store that keeps changing that
// way is reported rather than taken as it was read.
PlatRegStatus LoadSnapshot(const std::string& file, std::shared_ptr<const Snapshot>* snapshot,
                           IfUnsettled ifUnsettled = IfUnsettled::Wait)
    PLAT_REQUIRES(!g_snapshot_lock) {
  if (file.empty()) return NoFile();
  PlatMutexGuard guard(g_snapshot_lock);
  if (g_snapshot && g_snapshot->parsed && !g_snapshot->text.empty() &&
      FileHolds(file, g_snapshot->text)) {
    *snapshot = g_snapshot;
    return PLAT_ERROR_SUCCESS;
  }
  const int64_t settleNs = SettleNs();
  for (int read = 1;; ++read) {
    std::string text;
    std::string why;
    PlatFileStamp stamp{};
    const int32_t err = PlatFileReadAll(file.c_str(), PLAT_REG_FILE_MAX, &text, &why, &stamp);
    if (err == PLAT_FILE_CHANGING) {
      if (ifUnsettled == IfUnsettled::Tell) return kUnsettled;
      if (read == kRereads) return NeverWhole(file);
      AwaitSettled(file, settleNs);
      continue;
    }
    // A missing file reads as the empty text, the empty store.
    if (err != 0 && err != ENOENT)
      return Fail(ErrnoStatus(err, PLAT_ERROR_CANTREAD), file + ": " + why);
    std::shared_ptr<const Snapshot> fresh;
    if (g_snapshot && g_snapshot->text == text) {
      // Believed already as the file now stands: not waited for again.
      if (g_snapshot_stamp == stamp) {
        *snapshot = g_snapshot;
        return Verdict(file, **snapshot);
      }
      fresh = g_snapshot;
    } else {
      auto parse = std::make_shared<Snapshot>();
      parse->text = std::move(text);
      parse->parsed = RegParseStore(parse->text, &parse->store, &parse->error);
      ++g_parses;
      fresh = std::move(parse);
    }
    const bool doubtful =
        err != ENOENT && (fresh->text.empty() || !fresh->parsed || fresh->text.back() != '\n');
    if (doubtful && Settling(stamp, settleNs)) {
      if (ifUnsettled == IfUnsettled::Tell) return kUnsettled;
      if (read == kRereads) return NeverWhole(file);
      AwaitChange(file, stamp, settleNs);
      continue;
    }
    g_snapshot = fresh;
    g_snapshot_stamp = stamp;
    *snapshot = std::move(fresh);
    return Verdict(file, **snapshot);
  }
}

bool MakeParents(const std::string& file) {
  for (size_t i = file.find('/', 1); i != std::string::npos; i = file.find('/', i + 1)) {
    const std::string dir = file.substr(0, i);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Where a change is written: the store's file or, when that is a symbolic
// link, the file its links lead to (relative ones read from the link's
// directory), so that a linked store stays linked. false (errno ELOOP) for
// links that lead nowhere in 40 steps.
bool WriteTarget(const std::string& file, std::string* target) {
  std::string path = file;
  for (int step = 0; step < 40; ++step) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = path;
      return true;
    }
    char link[4096];
    const ssize_t n = readlink(path.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) {
      *target = path;
      return true;
    }
    const std::string to(link, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return false;
}

std::vector<std::string> SplitPath(const char* subkey) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = subkey;; ++p) {
    if (*p == '\\' || *p == '\0') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part += *p;
    }
  }
  return parts;
}

RegTree* Find(RegTree* root, const std::vector<std::string>& path) {
  RegTree* key = root;
  for (const std::string& name : path) {
    key = RegFindSubkey(*key, name);
    if (!key) return nullptr;
  }
  return key;
}

const std::string& FileOf(const PlatRegKey* key, std::string* resolved) {
  if (!key->root) return key->file;
  *resolved = ResolvePath();
  return *resolved;
}

// A key of the store as the file now holds it.
struct View {
  std::shared_ptr<const Snapshot> snapshot;
  uint32_t key;
  const RegStore& store() const { return snapshot->store; }
};

uint32_t Find(const RegStore& store, uint32_t key, const std::vector<std::string>& path) {
  for (const std::string& name : path) {
    key = RegStoreFindSubkey(store, key, name);
    if (key == REG_NO_ENTRY) break;
  }
  return key;
}

// The key of the handle in the file as it is now.
PlatRegStatus Locate(const PlatRegKey* key, View* view, std::string* file)
    PLAT_REQUIRES(!g_snapshot_lock) {
  t_detail.clear();
  if (!key) return PLAT_ERROR_INVALID_HANDLE;
  std::string resolved;
  *file = FileOf(key, &resolved);
  const PlatRegStatus status = LoadSnapshot(*file, &view->snapshot);
  if (status != PLAT_ERROR_SUCCESS) return status;
  view->key = Find(view->store(), 0, key->path);
  return view->key != REG_NO_ENTRY ? PLAT_ERROR_SUCCESS : PLAT_ERROR_KEY_DELETED;
}

// The same for an operation that needs the given right of the handle.
PlatRegStatus LocateFor(const PlatRegKey* key, uint32_t right, View* view)
    PLAT_REQUIRES(!g_snapshot_lock) {
  std::string file;
  const PlatRegStatus status = Locate(key, view, &file);
  if (status != PLAT_ERROR_SUCCESS) return status;
  return (key->access & right) ? PLAT_ERROR_SUCCESS : PLAT_ERROR_ACCESS_DENIED;
}

// One read of the store and, when it may be, its replacement by the tree
// that change(node) makes of it, under the writers' locks: the status to
// answer, or kUnsettled when the store was not replaced. What it replaces
// is a store read whole: one that the library's last write left (its
// stamp and bytes), or that has stayed as it is for the settling time
// (another program may be writing it in place, and a cut at a line end
// reads as a whole store), and that is still so when it is replaced. It
// never waits for the store with the locks held: writers of other
// processes wait for them only as long as a write takes.
template <class Change>
PlatRegStatus ReplaceOnce(const PlatRegKey* key, const std::string& named, const std::string& file,
                          int64_t settleNs, Change& change)
    PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock) {
  PlatMutexGuard writers(g_write_lock);
  RegFileLock lock(file, PlatTestWait(kLockWaitEnv, kLockWaitMs));
  if (!lock.held()) return Fail(ErrnoStatus(lock.error(), PLAT_ERROR_CANTWRITE), lock.why());
  PlatFileStamp before, after;
  PlatFileStampOf(named.c_str(), &before);
  std::shared_ptr<const Snapshot> snapshot;
  PlatRegStatus status = LoadSnapshot(named, &snapshot, IfUnsettled::Tell);
  if (status != PLAT_ERROR_SUCCESS) return status;
  PlatFileStampOf(named.c_str(), &after);
  RegTree tree;
  RegStoreToTree(snapshot->store, &tree);
  RegTree* node = Find(&tree, key->path);
  if (!node) return PLAT_ERROR_KEY_DELETED;
  bool changed = false;
  status = change(&tree, node, &changed);
  // What leaves the file as it is answers as a read does.
  if (status != PLAT_ERROR_SUCCESS || !changed) return status;
  const RegWritten last = lock.Written();
  const bool ours = after == last.stamp && RegChecksum(snapshot->text) == last.checksum;
  if (!(before == after) || (!ours && Settling(after, settleNs))) return kUnsettled;
  const std::string text = RegFormat(tree);
  RegWritten written{{}, RegChecksum(text)};
  int err = 0;
  std::string why;
  switch (RegReplaceFile(file, text, after, &written.stamp, &err, &why)) {
    case RegReplaced::Done:
      lock.SetWritten(written);
      return PLAT_ERROR_SUCCESS;
    case RegReplaced::Failed:
      return Fail(ErrnoStatus(err, PLAT_ERROR_CANTWRITE), why);
    case RegReplaced::Moved:
      break;
  }
  return kUnsettled;
}

// Runs change(node) on the handle's key and saves the tree when it
// succeeds, once the store may be replaced (ReplaceOnce); a store that
// keeps changing is reported as a read reports it.
template <class Change>
PlatRegStatus Modify(const PlatRegKey* key, Change change)
    PLAT_REQUIRES(!g_write_lock, !g_snapshot_lock) {
  t_detail.clear();
  if (!key) return PLAT_ERROR_INVALID_HANDLE;
  std::string resolved;
  const std::string& named = FileOf(key, &resolved);
  if (named.empty())
    return Fail(PLAT_ERROR_CANTWRITE, "no registry file: neither VELMORA_REGISTRY nor HOME is set");
  std::string file;
  if (!WriteTarget(named, &file)) {
    const int err = errno;
    return Fail(PLAT_ERROR_CANTWRITE, named + ": " + strerror(err));
  }
  // Read before anything is made beside it: a store that is no regular
  // file (a link to /dev/null or to a folder) or that does not parse is
  // refused as it stands.
  std::shared_ptr<const Snapshot> first;
  PlatRegStatus status = LoadSnapshot(named, &first);
  if (status != PLAT_ERROR_SUCCESS) return status;
  first.reset();
  // The folder of a linked store's file is where its links lead, not made
  // by a write.
  if (file == named && !MakeParents(file)) {
    const int err = errno;
    return Fail(ErrnoStatus(err, PLAT_ERROR_CANTWRITE), file + ": " + strerror(err));
  }
  const int64_t settleNs = SettleNs();
  for (int read = 1;; ++read) {
    status = ReplaceOnce(key, named, file, settleNs, change);
    if (status != kUnsettled) return status;
    if (read == kRereads) return NeverWhole(named);
    AwaitSettled(named, settleNs);
  }
}

PlatRegKey* NewHandle(const PlatRegKey* parent, const std::string& file,
                      const std::vector<std::string>& sub, uint32_t access) {
  auto* handle = new (std::nothrow) PlatRegKey{false, access, file, parent->path};
  if (handle) handle->path.insert(handle->path.end(), sub.begin(), sub.end());
  return handle;
}

// Copies data into the caller's room, with the size rules of a query.
PlatRegStatus CopyOut(std::string_view data, void* out, uint32_t* size) {
  if (!size) return out ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_SUCCESS;
  const uint32_t room = *size;
  *size = static_cast<uint32_t>(data.size());
  if (!out) return PLAT_ERROR_SUCCESS;
  if (data.size() > room) return PLAT_ERROR_MORE_DATA;
  if (!data.empty()) memcpy(out, data.data(), data.size());
  return PLAT_ERROR_SUCCESS;
}

PlatRegStatus CopyName(std::string_view name, char* out, uint32_t* size) {
  if (!out || !size) return PLAT_ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *size) {
    *size = static_cast<uint32_t>(name.size() + 1);
    return PLAT_ERROR_MORE_DATA;
  }
  memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  *size = static_cast<uint32_t>(name.size());
  return PLAT_ERROR_SUCCESS;
}

}  // namespace

PlatRegStatus PlatRegOpenKey(PlatRegKey* parent, const char* subkey, uint32_t access,
                             PlatRegKey** result) {
  if (!result || !subkey) return PLAT_ERROR_INVALID_PARAMETER;
  *result = nullptr;
  View view;
  std::string file;
  const PlatRegStatus status = Locate(parent, &view, &file);
  if (status != PLAT_ERROR_SUCCESS) return status;
  const std::vector<std::string> sub = SplitPath(subkey);
  if (Find(view.store(), view.key, sub) == REG_NO_ENTRY) return PLAT_ERROR_FILE_NOT_FOUND;
  *result = NewHandle(parent, file, sub, access);
  return *result ? PLAT_ERROR_SUCCESS : PLAT_ERROR_INVALID_PARAMETER;
}

PlatRegStatus PlatRegCreateKey(PlatRegKey* parent, const char* subkey, uint32_t access,
                               PlatRegKey** result, bool* created) {
  if (!result || !subkey) return PLAT_ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const std::vector<std::string> sub = SplitPath(subkey);
  for (const std::string& name : sub) {
    if (!RegKeyNameValid(name)) return PLAT_ERROR_INVALID_PARAMETER;
  }
  // "[-name]" would read back as a deletion line, "[HKLM\name]" as "[name]".
  if (parent && parent->path.empty() && !sub.empty() &&
      (sub[0][0] == '-' || RegIsRootName(sub[0]))) {
    return PLAT_ERROR_INVALID_PARAMETER;
  }
  // Even for a key that exists: a handle opened for reading must not
  // become a way to write below it.
  if (parent && !(parent->access & PLAT_KEY_CREATE_SUB_KEY)) return PLAT_ERROR_ACCESS_DENIED;
  // The file could not be read back.
  if (parent && parent->path.size() + sub.size() > PLAT_REG_DEPTH_MAX)
    return PLAT_ERROR_INVALID_PARAMETER;
  bool made = false;
  const PlatRegStatus status = Modify(parent, [&](RegTree*, RegTree* node, bool* changed) {
    for (const std::string& name : sub) {
      RegTree* next = RegFindSubkey(*node, name);
      made = !next;
      if (!next) {
        node->subkeys.push_back(std::make_unique<RegTree>());
        next = node->subkeys.back().get();
        next->name = name;
        *changed = true;
      }
      node = next;
    }
    return PLAT_ERROR_SUCCESS;
  });
  if (status != PLAT_ERROR_SUCCESS) return status;
  std::string resolved;
  *result = NewHandle(parent, FileOf(parent, &resolved), sub, access);
  if (created) *created = made;
  return *result ? PLAT_ERROR_SUCCESS : PLAT_ERROR_INVALID_PARAMETER;
}

PlatRegStatus PlatRegCloseKey(PlatRegKey* key) {
  if (!key) return PLAT_ERROR_INVALID_HANDLE;
  if (!key->root) delete key;
  return PLAT_ERROR_SUCCESS;
}

PlatRegStatus PlatRegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data,
                                uint32_t* size) {
  if (!name) return PLAT_ERROR_INVALID_PARAMETER;
  View view;
  const PlatRegStatus status = LocateFor(key, PLAT_KEY_QUERY_VALUE, &view);
  if (status != PLAT_ERROR_SUCCESS) return status;
  const RegStoreValue* v = RegStoreFindValue(view.store(), view.key, name);
  if (!v) return PLAT_ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  return CopyOut(RegStoreText(view.store(), v->data), data, size);
}

PlatRegStatus PlatRegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data,
                              uint32_t size) {
  if (!name || !RegValueNameValid(name) || (!data && size > 0)) return PLAT_ERROR_INVALID_PARAMETER;
  // The root, however opened, holds keys only: the file has no place for its values.
  if (key && (key->path.empty() || !(key->access & PLAT_KEY_SET_VALUE)))
    return PLAT_ERROR_ACCESS_DENIED;
  const auto* bytes = static_cast<const unsigned char*>(data);
  return Modify(key, [&](RegTree*, RegTree* node, bool* changed) {
    RegValue* v = RegFindValue(*node, name);
    if (!v) {
      node->values.push_back(RegValue{name, type, {}});
      v = &node->values.back();
    }
    v->type = type;
    v->data.assign(bytes, bytes + size);
    *changed = true;
    return PLAT_ERROR_SUCCESS;
  });
}

PlatRegStatus PlatRegDeleteValue(PlatRegKey* key, const char* name) {
  if (!name) return PLAT_ERROR_INVALID_PARAMETER;
  if (key && !(key->access & PLAT_KEY_SET_VALUE)) return PLAT_ERROR_ACCESS_DENIED;
  return Modify(key, [&](RegTree*, RegTree* node, bool* changed) {
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (RegNameEqual(it->name, name)) {
        node->values.erase(it);
        *changed = true;
        return PLAT_ERROR_SUCCESS;
      }
    }
    return PLAT_ERROR_FILE_NOT_FOUND;
  });
}

PlatRegStatus PlatRegDeleteKey(PlatRegKey* parent, const char* subkey) {
  if (!subkey) return PLAT_ERROR_INVALID_PARAMETER;
  const std::vector<std::string> sub = SplitPath(subkey);
  if (sub.empty()) return PLAT_ERROR_INVALID_PARAMETER;
  return Modify(parent, [&](RegTree*, RegTree* node, bool* changed) {
    RegTree* owner = Find(node, std::vector<std::string>(sub.begin(), sub.end() - 1));
    if (!owner) return PLAT_ERROR_FILE_NOT_FOUND;
    for (auto it = owner->subkeys.begin(); it != owner->subkeys.end(); ++it) {
      if (RegNameEqual((*it)->name, sub.back())) {
        if (!(*it)->subkeys.empty()) return PLAT_ERROR_ACCESS_DENIED;
        owner->subkeys.erase(it);
        *changed = true;
        return PLAT_ERROR_SUCCESS;
      }
    }
    return PLAT_ERROR_FILE_NOT_FOUND;
  });
}

PlatRegStatus PlatRegEnumValue(PlatRegKey* key, uint32_t index, char* name, uint32_t* name_size,
                               uint32_t* type, void* data, uint32_t* data_size) {
  View view;
  PlatRegStatus status = LocateFor(key, PLAT_KEY_QUERY_VALUE, &view);
  if (status != PLAT_ERROR_SUCCESS) return status;
  const RegSpan values = view.store().keys[view.key].values;
  if (index >= values.size) return PLAT_ERROR_NO_MORE_ITEMS;
  const RegStoreValue& v = view.store().values[values.at + index];
  status = CopyName(RegStoreText(view.store(), v.name), name, name_size);
  if (status != PLAT_ERROR_SUCCESS) return status;
  if (type) *type = v.type;
  return CopyOut(RegStoreText(view.store(), v.data), data, data_size);
}

PlatRegStatus PlatRegEnumKey(PlatRegKey* key, uint32_t index, char* name, uint32_t* name_size) {
  View view;
  const PlatRegStatus status = LocateFor(key, PLAT_KEY_ENUMERATE_SUB_KEYS, &view);
  if (status != PLAT_ERROR_SUCCESS) return status;
  const RegSpan subkeys = view.store().keys[view.key].subkeys;
  if (index >= subkeys.size) return PLAT_ERROR_NO_MORE_ITEMS;
  const RegStoreKey& sub = view.store().keys[view.store().subkeys[subkeys.at + index]];
  return CopyName(RegStoreText(view.store(), sub.name), name, name_size);
}

size_t PlatRegValuePlace(PlatRegKey* key, const char* name, char* buffer, size_t room) {
  View view;
  std::string file;
  if (!name || !buffer || Locate(key, &view, &file) != PLAT_ERROR_SUCCESS) return 0;
  const RegStoreValue* v = RegStoreFindValue(view.store(), view.key, name);
  if (!v) return 0;
  const std::string place = file + ":" + std::to_string(v->line);
  if (place.size() + 1 > room) return 0;
  memcpy(buffer, place.c_str(), place.size() + 1);
  return place.size();
}

PlatRegStatus PlatRegReadAhead(void) {
  t_detail.clear();
  std::shared_ptr<const Snapshot> snapshot;
  return LoadSnapshot(ResolvePath(), &snapshot);
}

uint64_t PlatRegParseCount(void) { return g_parses.load(); }

size_t PlatRegPath(char* buffer, size_t room) {
  const std::string path = ResolvePath();
  if (path.empty() || path.size() + 1 > room || !buffer) return 0;
  memcpy(buffer, path.c_str(), path.size() + 1);
  return path.size();
}

size_t PlatRegErrorDetail(char* buffer, size_t room) {
  if (!buffer || room == 0) return 0;
  const size_t n = t_detail.size() < room - 1 ? t_detail.size() : room - 1;
  memcpy(buffer, t_detail.data(), n);
  buffer[n] = '\0';
  return n;
}
