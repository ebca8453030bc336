/*
 * Tests the IPC message pool and the message layout. Messages whose area fits the pool size come
 * from blocks of sixteen on a free list, and larger ones come from the private heap. The fixture
 * starts the OS layer, checks that the pool has no user and then acquires it. TearDown releases
 * the pool and requires that no block and no extra OS reference remain. A frame is a four-byte
 * little-endian length word, then 64 header bytes, a four-byte length field and the payload at
 * offset 68.
 */
#include "runtime/ipc/ipc_msg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/osa/osa.h"
#include "tests/support/debug_capture.h"

namespace {

class IpcMsgPool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(OsaInit(), nullptr);
    // Recorded before the pool is acquired, so TearDown can check that the pool gave back any OS
    // reference it took.
    base_refs_ = OsaRefCount();
    ASSERT_EQ(IpcMsgPoolGetStats().users, 0u);
    ASSERT_TRUE(IpcMsgPoolAcquire());
  }
  void TearDown() override {
    IpcMsgPoolRelease();
    IpcMsgPoolStats s = IpcMsgPoolGetStats();
    EXPECT_EQ(s.users, 0u);
    EXPECT_EQ(s.blocks, 0u);
    EXPECT_EQ(OsaRefCount(), base_refs_);
    OsaTerm();
  }
  uint32_t base_refs_ = 0;
};

TEST_F(IpcMsgPool, PayloadSizeChoosesPoolOrHeap) {
  struct Case {
    uint32_t payload;
    uint32_t capacity;  // message area; 0: refused
  };
  // The area is the payload plus 68 bytes but never less than 232: payloads 0 and 164 both get
  // 232, while 165 needs 233 and so a heap message. Payloads past IPC_MSG_PAYLOAD_LIMIT are
  // refused, and so is 0xFFFFFFFF, whose sum with 68 would wrap a 32-bit count.
  const Case cases[] = {
      {0, 232},       {164, 232}, {165, 233}, {1000, 1068}, {IPC_MSG_PAYLOAD_LIMIT + 1, 0},
      {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    IpcMsg* m = IpcMsgAlloc(c.payload);
    if (c.capacity == 0) {
      EXPECT_EQ(m, nullptr) << c.payload;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.payload;
    EXPECT_EQ(m->capacity, c.capacity);
    // Payload room only: the area less the 68 header bytes.
    EXPECT_EQ(IpcMsgGetCapacity(m), c.capacity - 68);
    EXPECT_EQ(IpcMsgGetNext(m), nullptr);
    EXPECT_EQ(IpcMsgGetFrameLength(m), 0u);
    // The whole area is usable.
    std::memset(IpcMsgGetHeader(m), 0xAB, m->capacity);
    IpcMsgFree(m);
  }
  // Takes the whole area size rather than a payload, so 233 yields exactly 233.
  IpcMsg* frame = IpcMsgAllocFrame(233);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->capacity, 233u);
  IpcMsgFree(frame);
}

// The pool starts with one block of 16. The seventeenth get adds a second block, leaving 15 free,
// and a freed message is the next one handed out.
TEST_F(IpcMsgPool, GrowsByBlocksOfSixteenAndReusesLastFreed) {
  IpcMsgPoolStats s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.blocks, 1u);
  EXPECT_EQ(s.free_msgs, 16u);
  std::vector<IpcMsg*> held;
  for (int i = 0; i < 16; ++i)
    held.push_back(IpcMsgPoolGet());
  EXPECT_EQ(IpcMsgPoolGetStats().blocks, 1u);
  held.push_back(IpcMsgPoolGet());
  s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.blocks, 2u);
  EXPECT_EQ(s.free_msgs, 15u);
  EXPECT_EQ(s.held_msgs, 17u);
  for (IpcMsg* m : held) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->capacity, IPC_POOL_MSG_AREA);
  }
  IpcMsg* last = held[5];
  IpcMsgFree(last);
  EXPECT_EQ(IpcMsgPoolGet(), last);

  // A chain is freed whole.
  for (size_t i = 1; i < held.size(); ++i)
    IpcMsgSetNext(held[i - 1], held[i]);
  // Every message of both blocks is back, 32 in all, including held[5], which was got again above.
  IpcMsgFreeChain(held[0]);
  s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.free_msgs, 32u);
  EXPECT_EQ(s.held_msgs, 0u);
}

TEST_F(IpcMsgPool, HeapMessagesNeverJoinTheFreeList) {
  // A null free is accepted and changes no count.
  IpcMsgFree(nullptr);
  // A heap message adds exactly one OS heap block and removes it on free, while the pool's free
  // list stays at 16.
  uint32_t blocksBefore = OsaStatGet(OSA_STAT_BLOCKS);
  IpcMsg* m = IpcMsgAlloc(500);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(OsaStatGet(OSA_STAT_BLOCKS), blocksBefore + 1);
  IpcMsgFree(m);
  EXPECT_EQ(OsaStatGet(OSA_STAT_BLOCKS), blocksBefore);
  IpcMsgPoolStats s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.free_msgs, 16u);
  EXPECT_EQ(s.held_msgs, 0u);
}

TEST_F(IpcMsgPool, LastReleaseKeepsBlocksUntilEveryMessageIsBack) {
  IpcMsg* held = IpcMsgPoolGet();
  ASSERT_NE(held, nullptr);
  // The last release with a message still out keeps the block and the pool's OS reference. Freeing
  // that message afterwards drops both.
  IpcMsgPoolRelease();
  IpcMsgPoolStats s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.users, 0u);
  EXPECT_EQ(s.blocks, 1u);
  // The pool's own reference keeps the private heap alive for the message.
  EXPECT_EQ(OsaRefCount(), base_refs_ + 1);
  std::memset(IpcMsgGetHeader(held), 0x5A, IPC_POOL_MSG_AREA);  // still valid memory
  // A new user takes the kept blocks without another reference.
  ASSERT_TRUE(IpcMsgPoolAcquire());
  EXPECT_EQ(IpcMsgPoolGetStats().blocks, 1u);
  EXPECT_EQ(OsaRefCount(), base_refs_ + 1);
  IpcMsgPoolRelease();
  IpcMsgFree(held);
  s = IpcMsgPoolGetStats();
  EXPECT_EQ(s.blocks, 0u);
  EXPECT_EQ(OsaRefCount(), base_refs_);
  // Without a user there is no pool to take from.
  EXPECT_EQ(IpcMsgPoolGet(), nullptr);
  ASSERT_TRUE(IpcMsgPoolAcquire());  // for TearDown
}

TEST_F(IpcMsgPool, FrameLengthIsStoredLittleEndianBeforeTheArea) {
  // A payload of 0x1234 - 68 makes the frame length 0x1234, which is checked byte by byte below.
  IpcMsg* m = IpcMsgAlloc(0x1234 - 68);
  ASSERT_NE(m, nullptr);
  IpcMsgSetKind(m, IPC_KIND_IOCTL);
  IpcMsgSetPayloadLength(m, 0x1234 - 68);
  ASSERT_EQ(IpcFrameLength(m), 0x1234u);
  const uint8_t* frame = IpcMsgFrame(m);
  EXPECT_EQ(frame[0], 0x34);
  EXPECT_EQ(frame[1], 0x12);
  EXPECT_EQ(frame[2], 0);
  EXPECT_EQ(frame + 4, IpcMsgGetHeader(m));
  EXPECT_EQ(IpcMsgGetLength(m), IpcMsgGetHeader(m) + 64);
  EXPECT_EQ(IpcMsgGetPayload(m), IpcMsgGetHeader(m) + 68);
  EXPECT_EQ(IpcMsgData(m).size(), 0x1234u);
  // A payload length that the message cannot hold is not framed.
  IpcMsgSetPayloadLength(m, 0x2000);
  EXPECT_EQ(IpcFrameLength(m), 0u);
  IpcMsgFree(m);
  EXPECT_EQ(IpcMsgGetHeader(nullptr), nullptr);
  EXPECT_EQ(IpcMsgGetLength(nullptr), nullptr);
}

TEST_F(IpcMsgPool, ReceivedCheckOnMessages) {
  IpcMsg* m = IpcMsgPoolGet();
  IpcMsgSetKind(m, IPC_KIND_CONF_INDICATION);
  IpcMsgSetPayloadLength(m, 0);
  // 68 matches the header with an empty payload. 69 claims a byte that the payload length does
  // not, and 233 is past the pool area of 232.
  IpcMsgSetFrameLength(m, 68);
  EXPECT_TRUE(IpcFrameCheck(m));
  EXPECT_EQ(IpcGet16(IpcMsgArea(m), IPC_OFF_SEGMENTATION), 2);  // byte 52 is 0
  IpcMsgSetFrameLength(m, 69);
  EXPECT_FALSE(IpcFrameCheck(m));
  IpcMsgSetFrameLength(m, 233);  // beyond the message itself
  EXPECT_FALSE(IpcFrameCheck(m));
  IpcMsgFree(m);
  EXPECT_FALSE(IpcFrameCheck(nullptr));
}

TEST_F(IpcMsgPool, OldRuntimeIsLoggedAndPasses) {
  DebugCapture debug;
  IpcMsg* m = IpcMsgPoolGet();
  // A v6.1 runtime against this v6.2 library still passes the check. Its status becomes
  // IPC_DAEMON_OLD_RUNTIME, which maps to a version mismatch, and an error line is logged.
  IpcRegisterReply r{};
  r.major = 6;
  r.minor = 1;
  r.local.mac_len = 1;
  ASSERT_TRUE(IpcRegisterReplyWrite(IpcMsgArea(m), r));
  IpcMsgSetFrameLength(m, IPC_REGISTER_REPLY_MIN);
  EXPECT_TRUE(IpcFrameCheck(m));
  EXPECT_EQ(IpcMsgGetStatus(m), IPC_DAEMON_OLD_RUNTIME);
  EXPECT_EQ(IpcDaemonStatusMap(IpcMsgGetStatus(m)), IPC_STATUS_VERSION_MISMATCH);
  IpcMsgFree(m);
  EXPECT_EQ(debug.Take(),
            "VELMORA ERROR: IPC: Inconsistent versions: Library is v6.2, Runtime is v6.1\n");
}

TEST_F(IpcMsgPool, DescriptorsGrowInPlaceOrMoveTheirData) {
  PduDesc d;
  ASSERT_TRUE(PduDescAlloc(10, &d));
  EXPECT_EQ(d.length, 0u);
  EXPECT_EQ(d.capacity, 10u);
  EXPECT_EQ(d.data, IpcMsgGetPayload(d.msg));
  IpcMsgSetKind(d.msg, IPC_KIND_CONF_REQUEST);
  std::memcpy(d.data, "abcdef", 6);
  d.length = 6;

  IpcMsg* before = d.msg;
  // 164 is the whole payload room of a pool message, so the descriptor grows in place. 1000 is
  // more, so the data moves to a 1068-byte heap message that keeps the length, bytes and kind, and
  // the pool message is returned.
  ASSERT_TRUE(PduDescGrow(164, &d));
  EXPECT_EQ(d.msg, before);
  EXPECT_EQ(d.data, IpcMsgGetPayload(before));
  EXPECT_EQ(d.capacity, 164u);

  ASSERT_TRUE(PduDescGrow(1000, &d));
  EXPECT_NE(d.msg, before);
  EXPECT_EQ(d.msg->capacity, 1068u);
  EXPECT_EQ(d.length, 6u);
  EXPECT_EQ(d.capacity, 1000u);
  EXPECT_EQ(std::memcmp(d.data, "abcdef", 6), 0);
  EXPECT_EQ(IpcMsgGetKind(d.msg), IPC_KIND_CONF_REQUEST);
  EXPECT_EQ(IpcMsgPoolGetStats().held_msgs, 0u);  // the pool message went back

  PduDesc same = d;
  // A refused grow leaves every byte of the descriptor unchanged.
  EXPECT_FALSE(PduDescGrow(IPC_MSG_PAYLOAD_LIMIT + 1, &d));
  EXPECT_EQ(std::memcmp(&same, &d, sizeof d), 0);

  PduDescFree(&d);
  EXPECT_EQ(d.msg, nullptr);
  EXPECT_EQ(d.data, nullptr);
  EXPECT_EQ(d.capacity, 0u);
  PduDescFree(&d);  // an empty descriptor frees nothing

  IpcMsg* m = IpcMsgAlloc(40);
  IpcMsgSetPayloadLength(m, 7);
  // The capacity comes from the message's payload room, 164 for a pool message, even though only
  // 40 was asked for.
  PduDescFromMsg(&d, m);
  EXPECT_EQ(d.msg, m);
  EXPECT_EQ(d.data, IpcMsgGetPayload(m));
  EXPECT_EQ(d.length, 7u);
  EXPECT_EQ(d.capacity, 164u);
  PduDescFree(&d);
}

}  // namespace
