// Waitable objects, locks, the named mutex and interlocked counters of the
// platform layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/plat_lock.h"
#include "runtime/platform/plat_sync.h"
#include "runtime/platform/plat_time.h"
#include "tests/runtime/support/osa_fixture.h"

namespace {

TEST(PlatformSemaphore, CreateRefusesBadCounts) {
  struct Case {
    int32_t initial, maximum;
    bool ok;
  } const cases[] = {{0, 1, true}, {3, 3, true}, {-1, 1, false}, {0, 0, false}, {2, 1, false}};
  for (const Case& c : cases) {
    PlatSemaphore* sem = PlatSemaphoreCreate(c.initial, c.maximum);
    EXPECT_EQ(sem != nullptr, c.ok) << c.initial << "/" << c.maximum;
    PlatSemaphoreDestroy(sem);
  }
}

// Starting at 1 with a maximum of 3, releasing 2 units brings the count to 3 and reports the
// earlier count, 1, through the out-pointer.
TEST(PlatformSemaphore, CountsUnitsUpToItsMaximum) {
  PlatSemaphore* sem = PlatSemaphoreCreate(1, 3);
  ASSERT_NE(sem, nullptr);
  int32_t previous = -1;
  EXPECT_TRUE(PlatSemaphoreRelease(sem, 2, &previous));
  EXPECT_EQ(previous, 1);
  // Past the maximum: refused, nothing added.
  EXPECT_FALSE(PlatSemaphoreRelease(sem, 1, &previous));
  // A release of zero units is refused as well, and a null out-pointer is accepted.
  EXPECT_FALSE(PlatSemaphoreRelease(sem, 0, nullptr));
  // The count is 3, so three zero-timeout waits each take one unit and the fourth finds none.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(PlatSemaphoreWaitTimed(sem, 0), PLAT_WAIT_OBJECT_0);
  EXPECT_EQ(PlatSemaphoreWaitTimed(sem, 0), PLAT_WAIT_TIMEOUT);
  // With no releaser, a 15 ms wait times out instead of blocking.
  EXPECT_EQ(PlatSemaphoreWaitTimed(sem, 15), PLAT_WAIT_TIMEOUT);
  // A null handle gives PLAT_WAIT_FAILED, not a timeout.
  EXPECT_EQ(PlatSemaphoreWaitTimed(nullptr, 0), PLAT_WAIT_FAILED);
  PlatSemaphoreDestroy(sem);
}

TEST(PlatformSemaphore, ReleaseWakesEveryWaiterOnce) {
  constexpr int kWaiters = 4;
  // The maximum is the largest int32_t, so releasing all four units at once is never refused;
  // even-indexed threads wait without a limit and odd ones with a 10 s limit, so one release must
  // wake both kinds of wait.
  PlatSemaphore* sem = PlatSemaphoreCreate(0, 0x7FFFFFFF);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&, i] {
      if (i % 2 == 0) {
        if (PlatSemaphoreWait(sem) == PLAT_WAIT_OBJECT_0) ++woken;
      } else if (PlatSemaphoreWaitTimed(sem, 10000) == PLAT_WAIT_OBJECT_0) {
        ++woken;
      }
    });
  }
  // Untimed waiters are released by the units; the deadline is the test's.
  EXPECT_TRUE(PlatSemaphoreRelease(sem, kWaiters, nullptr));
  const bool all = WaitUntil([&] { return woken.load() == kWaiters; });
  EXPECT_TRUE(all);
  if (!all) PlatSemaphoreRelease(sem, kWaiters, nullptr);  // let the joins return
  for (auto& t : waiters)
    t.join();
  // Four units for four waiters leave none over, which shows that each waiter took exactly one.
  EXPECT_EQ(PlatSemaphoreWaitTimed(sem, 0), PLAT_WAIT_TIMEOUT);
  PlatSemaphoreDestroy(sem);
}

// The same steps run on an auto-reset and a manual-reset event; the second argument of
// PlatEventCreate is the initial state, here unsignalled.
TEST(PlatformEvent, AutoAndManualReset) {
  for (bool manual : {false, true}) {
    PlatEvent* event = PlatEventCreate(manual, false);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(PlatEventWait(event, 0), PLAT_WAIT_TIMEOUT);
    EXPECT_TRUE(PlatEventSet(event));
    EXPECT_EQ(PlatEventWait(event, 0), PLAT_WAIT_OBJECT_0);
    // An auto-reset event let one waiter through and cleared itself.
    EXPECT_EQ(PlatEventWait(event, 0), manual ? PLAT_WAIT_OBJECT_0 : PLAT_WAIT_TIMEOUT) << manual;
    // For the manual event this clears a state that is still set; the auto event is already clear
    // and reset still returns true.
    EXPECT_TRUE(PlatEventReset(event));
    EXPECT_EQ(PlatEventWait(event, 0), PLAT_WAIT_TIMEOUT);
    PlatEventDestroy(event);
  }
  // This event is auto-reset and created signalled, so the first zero wait succeeds at once.
  PlatEvent* initially = PlatEventCreate(false, true);
  EXPECT_EQ(PlatEventWait(initially, 0), PLAT_WAIT_OBJECT_0);
  PlatEventDestroy(initially);
}

TEST(PlatformEvent, SetWakesAWaitingThread) {
  PlatEvent* event = PlatEventCreate(false, false);
  std::atomic<PlatWaitResult> result{PLAT_WAIT_FAILED};
  // The set may come before or after the thread starts waiting; the auto-reset event keeps the
  // signal until one wait consumes it, so either order gives PLAT_WAIT_OBJECT_0.
  std::thread waiter([&] { result = PlatEventWait(event, 10000); });
  PlatEventSet(event);
  waiter.join();
  EXPECT_EQ(result.load(), PLAT_WAIT_OBJECT_0);
  PlatEventDestroy(event);
}

TEST(PlatformLock, ReentrantForItsOwnerExclusiveForOthers) {
  struct Record {
    int before;
    PlatLock lock;
    int after;
  } record{};
  PlatLockInit(&record.lock);
  PlatLockEnter(&record.lock);
  // The owning thread enters a second time, so the lock is now held to a depth of two.
  EXPECT_TRUE(PlatLockTryEnter(&record.lock));
  bool other = true;
  // The thread is joined before other is read, so the failed try from a different thread is seen
  // here.
  std::thread([&] { other = PlatLockTryEnter(&record.lock); }).join();
  EXPECT_FALSE(other);
  // Two leaves match the two entries; only after the second is the lock free for another thread.
  PlatLockLeave(&record.lock);
  PlatLockLeave(&record.lock);
  std::thread([&] {
    other = PlatLockTryEnter(&record.lock);
    // The thread leaves what it entered, so the lock is unowned when it is deleted.
    if (other) PlatLockLeave(&record.lock);
  }).join();
  EXPECT_TRUE(other);
  PlatLockDelete(&record.lock);
}

TEST(PlatformLock, GuardSerialisesThreads) {
  PlatLock lock;
  PlatLockInit(&lock);
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        PlatLockGuard guard(&lock);
        // A second guard on the same lock in the same thread checks reentry under contention; both
        // guards leave when the iteration's scope ends.
        PlatLockGuard again(&lock);
        ++counter;
      }
    });
  }
  for (auto& t : threads)
    t.join();
  // Four threads times 1000 increments gives 4000; any unserialised increment could lose an update
  // and leave less.
  EXPECT_EQ(counter, 4000);
  PlatLockDelete(&lock);
}

TEST(PlatformAtomic, InterlockedResults) {
  int32_t value = 5;
  // Increment and decrement return the new value, while add and exchange return the value before:
  // 5 to 6 to 5, adding -7 returns 5 and leaves -2, and exchanging in 9 returns -2.
  EXPECT_EQ(PlatAtomicIncrement(&value), 6);
  EXPECT_EQ(PlatAtomicDecrement(&value), 5);
  EXPECT_EQ(PlatAtomicAdd(&value, -7), 5);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(PlatAtomicExchange(&value, 9), -2);
  // The arguments are target, new value, comparand: comparand 8 does not match 9, so 1 is not
  // stored, and the old value 9 is returned.
  EXPECT_EQ(PlatAtomicCompareExchange(&value, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(PlatAtomicLoad(&value), 9);
  // Comparand 9 now matches, so 1 is stored and the previous 9 is again returned.
  EXPECT_EQ(PlatAtomicCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(PlatAtomicLoad(&value), 1);
}

// The start-up gate pattern: exactly one of many takers sees 0.
TEST(PlatformAtomic, GateAdmitsOne) {
  // Only a decrement from 1 yields 0; each loser decrements from 0 or less and adds its unit back,
  // so the gate never returns to 1 and ends at 0 after all six threads.
  int32_t gate = 1;
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  // The threads spin until go is set, so their decrements start together and overlap.
  std::atomic<bool> go{false};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      while (!go.load())
        std::this_thread::yield();
      if (PlatAtomicDecrement(&gate) == 0) {
        ++admitted;
      } else {
        PlatAtomicIncrement(&gate);
      }
    });
  }
  go = true;
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(admitted.load(), 1);
  EXPECT_EQ(gate, 0);
}

TEST(PlatformNamedMutex, ReentrantAndExclusiveBetweenThreads) {
  // The process id in the name keeps concurrent test processes from sharing this mutex.
  const std::string name = "Velmora Test Mutex " + std::to_string(getpid());
  PlatNamedMutex* mine = PlatNamedMutexOpen(name.c_str());
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(PlatNamedMutexWait(mine));
  ASSERT_TRUE(PlatNamedMutexWait(mine));
  std::atomic<bool> other_asks{false};
  std::atomic<bool> other_has_it{false};
  std::thread other([&] {
    PlatNamedMutex* theirs = PlatNamedMutexOpen(name.c_str());
    // A handle opened under the same name by a thread that does not hold the mutex cannot release
    // it.
    EXPECT_FALSE(PlatNamedMutexRelease(theirs));  // not its owner
    other_asks = true;
    PlatNamedMutexWait(theirs);
    other_has_it = true;
    PlatNamedMutexRelease(theirs);
    PlatNamedMutexClose(theirs);
  });
  EXPECT_TRUE(WaitUntil([&] { return other_asks.load(); }));
  // The first release drops the depth from two to one; the mutex is still held.
  EXPECT_TRUE(PlatNamedMutexRelease(mine));
  // That the other thread does not get it shows only as time passing: 20 ms
  // for a wrongly woken waiter to take it.
  PlatSleep(20);
  EXPECT_FALSE(other_has_it.load());  // still held once
  EXPECT_TRUE(PlatNamedMutexRelease(mine));
  // The second release frees the mutex, and the waiting thread takes it.
  EXPECT_TRUE(WaitUntil([&] { return other_has_it.load(); }));
  other.join();
  // The other thread took and released the mutex since, so this handle is no longer owner and the
  // release fails.
  EXPECT_FALSE(PlatNamedMutexRelease(mine));
  PlatNamedMutexClose(mine);
}

// Two processes doing read-modify-write of a file under the mutex lose no
// update.
TEST(PlatformNamedMutex, ExclusiveBetweenProcesses) {
  TempDir dir;
  const std::string counter = dir.File("counter");
  WriteTextFile(counter, "0");
  const std::string name = "Velmora Test Mutex " + std::to_string(getpid()) + " procs";
  constexpr int kRounds = 100;
  ASSERT_TRUE(RunInChildren(2, [&](int) {
    PlatNamedMutex* m = PlatNamedMutexOpen(name.c_str());
    // Distinct codes mark a failed open and a failed wait.
    if (!m) return 1;
    for (int i = 0; i < kRounds; ++i) {
      if (!PlatNamedMutexWait(m)) return 2;
      // The read and the write both lie between wait and release; without exclusion two children
      // could read the same n and one increment would be lost.
      const int n = std::stoi(ReadTextFile(counter));
      WriteTextFile(counter, std::to_string(n + 1));
      PlatNamedMutexRelease(m);
    }
    return 0;
  }));
  EXPECT_EQ(ReadTextFile(counter), std::to_string(2 * kRounds));
}

// Whether a thread of the process is blocked in flock.
bool ProcessWaitsForAFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  // Spaces around the pid keep pid 12 from matching a line that holds 123.
  const std::string self = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("-> FLOCK") != std::string::npos && line.find(self) != std::string::npos)
      return true;
  return false;
}

// A thread waiting for another process to let the mutex go keeps no lock of
// its own process meanwhile: the other threads' calls still answer.
TEST(PlatformNamedMutex, WaitForAnotherProcessBlocksNoOtherCall) {
  const std::string name = "Velmora Test Mutex " + std::to_string(getpid()) + " held";
  int held[2];
  int release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The alarm ends the child after 30 s if the parent never asks it to release, and _exit leaves
    // without running the parent's exit handlers.
    alarm(30);
    PlatNamedMutex* m = PlatNamedMutexOpen(name.c_str());
    if (!m || !PlatNamedMutexWait(m)) _exit(1);
    char c = 'h';
    if (write(held[1], &c, 1) != 1 || read(release[0], &c, 1) != 1) _exit(2);
    _exit(PlatNamedMutexRelease(m) ? 0 : 3);
  }
  // Only the child writes one and reads the other: a child that dies early
  // ends the parent's read.
  close(held[1]);
  close(release[0]);
  char c = 0;
  // The child writes only after it has taken the mutex.
  const bool child_holds = read(held[0], &c, 1) == 1;
  close(held[0]);
  if (!child_holds) {
    close(release[1]);
    waitpid(child, nullptr, 0);
    FAIL() << "the child did not take the mutex";
  }
  std::atomic<bool> waiter_has_it{false};
  std::thread waiter([&] {
    PlatNamedMutex* m = PlatNamedMutexOpen(name.c_str());
    if (m && PlatNamedMutexWait(m)) {
      waiter_has_it = true;
      PlatNamedMutexRelease(m);
    }
    PlatNamedMutexClose(m);
  });
  // The kernel lists a blocked flock request with "->" in /proc/locks.
  ASSERT_TRUE(WaitUntil([] { return ProcessWaitsForAFlock(getpid()); }));
  std::atomic<bool> answered{false};
  std::thread other([&] {
    PlatNamedMutex* m = PlatNamedMutexOpen(name.c_str());
    // This thread's open, release and close must finish within 5 s while the waiter is blocked.
    EXPECT_FALSE(PlatNamedMutexRelease(m));  // not its owner
    PlatNamedMutexClose(m);
    answered = true;
  });
  EXPECT_TRUE(WaitUntil([&] { return answered.load(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(waiter_has_it.load());
  c = 'r';
  // Writing lets the child release the mutex, which the waiting thread then takes.
  EXPECT_EQ(write(release[1], &c, 1), 1);
  close(release[1]);
  EXPECT_TRUE(WaitUntil([&] { return waiter_has_it.load(); }));
  other.join();
  waiter.join();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit status 0 means the child's own release succeeded.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A child forked while the mutex is held shares the parent's open lock
// file; the parent's release must still free the mutex for everyone else.
TEST(PlatformNamedMutex, ReleasedAlthoughAChildForkedMeanwhileLives) {
  const std::string name = "Velmora Test Mutex " + std::to_string(getpid()) + " forked";
  PlatNamedMutex* mine = PlatNamedMutexOpen(name.c_str());
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(PlatNamedMutexWait(mine));
  int leave[2];
  ASSERT_EQ(pipe(leave), 0);
  // The child inherits the parent's descriptors, including the lock file open while the mutex is
  // held.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);
    close(leave[1]);
    char c;
    (void)!read(leave[0], &c, 1);
    _exit(0);
  }
  close(leave[0]);
  EXPECT_TRUE(PlatNamedMutexRelease(mine));
  std::atomic<bool> taken{false};
  std::thread again([&] {
    PlatNamedMutex* m = PlatNamedMutexOpen(name.c_str());
    if (m && PlatNamedMutexWait(m)) {
      taken = true;
      PlatNamedMutexRelease(m);
    }
    PlatNamedMutexClose(m);
  });
  // Another thread of the parent must take the mutex within 5 s even though the child still holds
  // its inherited copy.
  EXPECT_TRUE(WaitUntil([&] { return taken.load(); }, std::chrono::seconds(5)));
  close(leave[1]);  // the child ends, which frees a wait that the fault left hanging
  again.join();
  waitpid(child, nullptr, 0);
  PlatNamedMutexClose(mine);
}

TEST(PlatformNamedObject, HeldOnlyWhileItsOwnerLives) {
  TempDir dir;
  const std::string path = dir.path() + "/Velmora Test Object";
  // No process has locked the file yet, so it is not held.
  EXPECT_FALSE(PlatNamedObjectHeld(path.c_str()));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t owner = fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    alarm(20);
    // The value-initialised flock has l_start and l_len zero, so the read lock covers the whole
    // file and belongs to the open file description.
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock hold {};
    hold.l_type = F_RDLCK;
    hold.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &hold) != 0) _exit(1);
    (void)!write(ready[1], "x", 1);
    // The child keeps its lock until it is killed; the 20 s alarm ends it if the parent never
    // does.
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_TRUE(PlatNamedObjectHeld(path.c_str()));
  // A killed owner leaves its file behind, but not its hold on it.
  kill(owner, SIGKILL);
  int status = 0;
  // Reaping the owner ensures it has exited and its descriptors are closed before the check.
  ASSERT_EQ(waitpid(owner, &status, 0), owner);
  ASSERT_EQ(access(path.c_str(), F_OK), 0);
  EXPECT_FALSE(PlatNamedObjectHeld(path.c_str()));
}

}  // namespace
