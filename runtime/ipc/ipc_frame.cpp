/*
 * Reads and writes the link's messages as little-endian fields over byte spans, each access
 * checked against the span, so a short buffer reads zeros and refuses writes. Record functions
 * build on those accessors for the header, the transaction parameters, registration and transfer
 * parameters. One table of kinds then drives three things: the length a sender frames, the
 * clearing IpcFrameNormalise applies before sending, and the checks IpcFrameVerify applies to a
 * received message, which may rewrite a few of its bytes. Length-word helpers bound a frame before
 * its bytes are read, and two lookup tables turn daemon statuses and confirmation outcomes into
 * internal codes.
 */
#include "runtime/ipc/ipc_frame.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- fields

namespace {

// Tests off <= size first, then width <= size - off, so off + width is never formed and cannot
// overflow: size 10, off 8, width 4 gives 4 <= 2, false.
bool Fits(size_t size, size_t off, size_t width) { return off <= size && width <= size - off; }

}  // namespace

// A field out of range reads as 0, the same as a stored 0.
uint8_t IpcGet8(std::span<const uint8_t> m, size_t off) {
  return Fits(m.size(), off, 1) ? m[off] : 0;
}

uint16_t IpcGet16(std::span<const uint8_t> m, size_t off) {
  if (!Fits(m.size(), off, 2)) return 0;
  // Low byte first: bytes 0x34 0x12 read as 0x1234.
  return static_cast<uint16_t>(m[off] | (m[off + 1] << 8));
}

uint32_t IpcGet32(std::span<const uint8_t> m, size_t off) {
  if (!Fits(m.size(), off, 4)) return 0;
  // Each byte is widened to 32 bits before its shift, so the top byte's shift by 24 is done
  // unsigned.
  return static_cast<uint32_t>(m[off]) | (static_cast<uint32_t>(m[off + 1]) << 8) |
         (static_cast<uint32_t>(m[off + 2]) << 16) | (static_cast<uint32_t>(m[off + 3]) << 24);
}

bool IpcPut8(std::span<uint8_t> m, size_t off, uint8_t v) {
  if (!Fits(m.size(), off, 1)) return false;
  m[off] = v;
  return true;
}

bool IpcPut16(std::span<uint8_t> m, size_t off, uint16_t v) {
  if (!Fits(m.size(), off, 2)) return false;
  m[off] = static_cast<uint8_t>(v);
  m[off + 1] = static_cast<uint8_t>(v >> 8);
  return true;
}

bool IpcPut32(std::span<uint8_t> m, size_t off, uint32_t v) {
  if (!Fits(m.size(), off, 4)) return false;
  for (size_t i = 0; i < 4; ++i)
    m[off + i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

void IpcZero(std::span<uint8_t> m, size_t from, size_t to) {
  // The end is clamped to the span; a start at or past the end writes nothing.
  to = std::min(to, m.size());
  for (size_t i = from; i < to; ++i)
    m[i] = 0;
}

// Clears the network number when it is marked absent, and every MAC byte from mac_len up, so equal
// addresses give equal bytes. A mac_len of LINK_MAC_MAX or more clears no MAC byte.
void LinkAddressNormalise(LinkAddress* a) {
  if (a == nullptr) return;
  if (a->net_present == 0) a->net = 0;
  for (size_t i = a->mac_len; i < LINK_MAC_MAX; ++i)
    a->mac[i] = 0;
}

// All LINK_MAC_MAX bytes are copied whatever mac_len says; mac_len itself is not checked here.
bool LinkAddressRead(std::span<const uint8_t> m, size_t off, LinkAddress* a) {
  if (a == nullptr || !Fits(m.size(), off, LINK_ADDRESS_SIZE)) return false;
  a->kind = m[off + LINK_OFF_KIND];
  a->net_present = m[off + LINK_OFF_NET_PRESENT];
  a->net = IpcGet16(m, off + LINK_OFF_NET);
  a->mac_len = m[off + LINK_OFF_MAC_LEN];
  for (size_t i = 0; i < LINK_MAC_MAX; ++i)
    a->mac[i] = m[off + LINK_OFF_MAC + i];
  return true;
}

bool LinkAddressWrite(std::span<uint8_t> m, size_t off, const LinkAddress& a) {
  if (!Fits(m.size(), off, LINK_ADDRESS_SIZE)) return false;
  m[off + LINK_OFF_KIND] = a.kind;
  m[off + LINK_OFF_NET_PRESENT] = a.net_present;
  IpcPut16(m, off + LINK_OFF_NET, a.net);
  m[off + LINK_OFF_MAC_LEN] = a.mac_len;
  for (size_t i = 0; i < LINK_MAC_MAX; ++i)
    m[off + LINK_OFF_MAC + i] = a.mac[i];
  return true;
}

// Reads, normalises and writes back in place; false when the address does not fit at off.
bool IpcAddressNormalise(std::span<uint8_t> m, size_t off) {
  LinkAddress a;
  if (!LinkAddressRead(m, off, &a)) return false;
  LinkAddressNormalise(&a);
  return LinkAddressWrite(m, off, a);
}

// ---------------------------------------------------------------- header

bool IpcHeaderRead(std::span<const uint8_t> m, IpcMsgHeader* h) {
  // Only kind and status must be present; later fields that a short message lacks read as 0
  // through the bounded getters.
  if (h == nullptr || m.size() < 4) return false;
  h->kind = IpcGet16(m, IPC_OFF_KIND);
  h->status = IpcGet16(m, IPC_OFF_STATUS);
  h->tsm_index = IpcGet32(m, IPC_OFF_TSM_INDEX);
  h->tsm_id = IpcGet32(m, IPC_OFF_TSM_ID);
  for (size_t i = 0; i < sizeof h->params; ++i)
    h->params[i] = IpcGet8(m, IPC_OFF_PARAMS + i);
  return true;
}

bool IpcHeaderWrite(std::span<uint8_t> m, const IpcMsgHeader& h) {
  // Unlike the read, a write needs the whole 64-byte header.
  if (m.size() < IPC_HEADER_SIZE) return false;
  IpcPut16(m, IPC_OFF_KIND, h.kind);
  IpcPut16(m, IPC_OFF_STATUS, h.status);
  IpcPut32(m, IPC_OFF_TSM_INDEX, h.tsm_index);
  IpcPut32(m, IPC_OFF_TSM_ID, h.tsm_id);
  for (size_t i = 0; i < sizeof h.params; ++i)
    m[IPC_OFF_PARAMS + i] = h.params[i];
  return true;
}

bool IpcTxnParamsRead(std::span<const uint8_t> m, IpcTxnParams* p) {
  // Needs the whole header; the results of the two address reads are not checked.
  if (p == nullptr || m.size() < IPC_HEADER_SIZE) return false;
  p->priority = m[IPC_OFF_PRIORITY];
  p->service = m[IPC_OFF_SERVICE];
  LinkAddressRead(m, IPC_OFF_LOCAL_ADDR, &p->local);
  LinkAddressRead(m, IPC_OFF_REMOTE_ADDR, &p->remote);
  p->apdu_timeout = IpcGet32(m, IPC_OFF_APDU_TIMEOUT);
  p->retries = IpcGet32(m, IPC_OFF_RETRIES);
  p->max_apdu = IpcGet32(m, IPC_OFF_MAX_APDU);
  p->seg_accepted = m[IPC_OFF_SEG_ACCEPTED];
  p->window = m[IPC_OFF_WINDOW];
  p->segmentation = IpcGet16(m, IPC_OFF_SEGMENTATION);
  p->max_segs = IpcGet32(m, IPC_OFF_MAX_SEGS);
  p->seg_timeout = IpcGet32(m, IPC_OFF_SEG_TIMEOUT);
  return true;
}

bool IpcTxnParamsWrite(std::span<uint8_t> m, const IpcTxnParams& p) {
  if (m.size() < IPC_HEADER_SIZE) return false;
  m[IPC_OFF_PRIORITY] = p.priority;
  m[IPC_OFF_SERVICE] = p.service;
  // The pad has no field in the record and is always written as 0.
  IpcPut16(m, IPC_OFF_PAD, 0);
  LinkAddressWrite(m, IPC_OFF_LOCAL_ADDR, p.local);
  LinkAddressWrite(m, IPC_OFF_REMOTE_ADDR, p.remote);
  IpcPut32(m, IPC_OFF_APDU_TIMEOUT, p.apdu_timeout);
  IpcPut32(m, IPC_OFF_RETRIES, p.retries);
  IpcPut32(m, IPC_OFF_MAX_APDU, p.max_apdu);
  m[IPC_OFF_SEG_ACCEPTED] = p.seg_accepted;
  m[IPC_OFF_WINDOW] = p.window;
  IpcPut16(m, IPC_OFF_SEGMENTATION, p.segmentation);
  IpcPut32(m, IPC_OFF_MAX_SEGS, p.max_segs);
  IpcPut32(m, IPC_OFF_SEG_TIMEOUT, p.seg_timeout);
  return true;
}

// Reads as 0 when the message is shorter than 68 bytes.
uint32_t IpcPayloadLength(std::span<const uint8_t> m) { return IpcGet32(m, IPC_OFF_PAYLOAD_LEN); }

std::span<const uint8_t> IpcPayload(std::span<const uint8_t> m) {
  if (m.size() <= IPC_OFF_PAYLOAD) return {};
  // P is clamped to the bytes present: a 100-byte message announcing P = 50 yields 32 payload
  // bytes.
  size_t n = std::min<size_t>(IpcPayloadLength(m), m.size() - IPC_OFF_PAYLOAD);
  return m.subspan(IPC_OFF_PAYLOAD, n);
}

// ---------------------------------------------------------------- registration

void IpcRegisterRequestInit(IpcRegisterRequest* r) {
  if (r == nullptr) return;
  *r = IpcRegisterRequest{};
  std::memcpy(r->version, IPC_LIBRARY_VERSION, sizeof r->version);
  std::memcpy(r->fixed, IPC_REGISTER_FIXED, sizeof r->fixed);
  r->flag39 = IPC_REGISTER_FLAG39;
}

bool IpcRegisterRequestWrite(std::span<uint8_t> m, const IpcRegisterRequest& r) {
  if (m.size() < IPC_REGISTER_LENGTH) return false;
  IpcPut16(m, IPC_OFF_KIND, IPC_KIND_REGISTER);
  IpcPut16(m, IPC_OFF_STATUS, 0);
  for (size_t i = 0; i < sizeof r.version; ++i)
    m[IPC_OFF_REG_VERSION + i] = r.version[i];
  IpcPut32(m, IPC_OFF_REG_PORT_ID, r.port_id);
  for (size_t i = 0; i < sizeof r.fixed; ++i)
    m[IPC_OFF_REG_FIXED + i] = r.fixed[i];
  // Bytes 17 to 19, between the five fixed bytes and the client pool, are sent as zero.
  IpcZero(m, IPC_OFF_REG_FIXED + sizeof r.fixed, IPC_OFF_REG_FIXED_END);
  IpcPut32(m, IPC_OFF_REG_CLI_POOL, r.cli_pool_size);
  IpcPut32(m, IPC_OFF_REG_SRV_POOL, r.srv_pool_size);
  IpcPut32(m, IPC_OFF_REG_APDU_TIMEOUT, r.apdu_timeout);
  IpcPut32(m, IPC_OFF_REG_RETRIES, r.num_retries);
  IpcPut16(m, IPC_OFF_REG_SEGMENTATION, r.segmentation);
  m[IPC_OFF_REG_WINDOW] = r.seg_window_size;
  m[IPC_OFF_REG_FLAG39] = r.flag39;
  IpcPut32(m, IPC_OFF_REG_MAX_SEGS, r.max_seg_accepted);
  IpcPut32(m, IPC_OFF_REG_SEG_TIMEOUT, r.seg_timeout);
  IpcPut32(m, IPC_OFF_REG_MAX_PIDS, r.max_process_ids);
  return true;
}

bool IpcRegisterRequestRead(std::span<const uint8_t> m, IpcRegisterRequest* r) {
  // The kind field is not read or checked.
  if (r == nullptr || m.size() < IPC_REGISTER_LENGTH) return false;
  for (size_t i = 0; i < sizeof r->version; ++i)
    r->version[i] = m[IPC_OFF_REG_VERSION + i];
  r->port_id = IpcGet32(m, IPC_OFF_REG_PORT_ID);
  for (size_t i = 0; i < sizeof r->fixed; ++i)
    r->fixed[i] = m[IPC_OFF_REG_FIXED + i];
  r->cli_pool_size = IpcGet32(m, IPC_OFF_REG_CLI_POOL);
  r->srv_pool_size = IpcGet32(m, IPC_OFF_REG_SRV_POOL);
  r->apdu_timeout = IpcGet32(m, IPC_OFF_REG_APDU_TIMEOUT);
  r->num_retries = IpcGet32(m, IPC_OFF_REG_RETRIES);
  r->segmentation = IpcGet16(m, IPC_OFF_REG_SEGMENTATION);
  r->seg_window_size = m[IPC_OFF_REG_WINDOW];
  r->flag39 = m[IPC_OFF_REG_FLAG39];
  r->max_seg_accepted = IpcGet32(m, IPC_OFF_REG_MAX_SEGS);
  r->seg_timeout = IpcGet32(m, IPC_OFF_REG_SEG_TIMEOUT);
  r->max_process_ids = IpcGet32(m, IPC_OFF_REG_MAX_PIDS);
  return true;
}

bool IpcRegisterReplyWrite(std::span<uint8_t> m, const IpcRegisterReply& r) {
  if (m.size() < IPC_REGISTER_REPLY_MIN) return false;
  IpcPut16(m, IPC_OFF_KIND, IPC_KIND_REGISTER);
  IpcPut16(m, IPC_OFF_STATUS, r.status);
  m[IPC_OFF_REPLY_MAJOR] = r.major;
  m[IPC_OFF_REPLY_MINOR] = r.minor;
  m[IPC_OFF_REPLY_THIRD] = r.third;
  m[IPC_OFF_REPLY_SPARE] = 0;
  IpcPut32(m, IPC_OFF_REPLY_MAX_APDU, r.max_apdu);
  LinkAddressWrite(m, IPC_OFF_REPLY_LOCAL, r.local);
  IpcPut32(m, IPC_OFF_REPLY_USER_ID, r.user_id);
  return true;
}

bool IpcRegisterReplyRead(std::span<const uint8_t> m, IpcRegisterReply* r) {
  if (r == nullptr || m.size() < IPC_REGISTER_REPLY_MIN) return false;
  r->status = IpcGet16(m, IPC_OFF_STATUS);
  r->major = m[IPC_OFF_REPLY_MAJOR];
  r->minor = m[IPC_OFF_REPLY_MINOR];
  r->third = m[IPC_OFF_REPLY_THIRD];
  r->max_apdu = IpcGet32(m, IPC_OFF_REPLY_MAX_APDU);
  // The address read's result is not checked; the 28-byte minimum is tested above.
  LinkAddressRead(m, IPC_OFF_REPLY_LOCAL, &r->local);
  r->user_id = IpcGet32(m, IPC_OFF_REPLY_USER_ID);
  return true;
}

// ---------------------------------------------------------------- transfer parameters

namespace {

// One maskable field of the set-parameters message: its mask bit, and its offset and width in
// bytes.
struct ParamField {
  uint16_t bit;
  size_t off;
  size_t width;
};

constexpr ParamField kParamFields[] = {
    {IPC_PARAM_APDU_LENGTH, IPC_OFF_SET_APDU_LENGTH, 4},
    {IPC_PARAM_SEGMENTATION, IPC_OFF_SET_SEGMENTATION, 2},
    {IPC_PARAM_MAX_SEGS, IPC_OFF_SET_MAX_SEGS, 4},
    {IPC_PARAM_WINDOW, IPC_OFF_SET_WINDOW, 4},
    {IPC_PARAM_SEG_TIMEOUT, IPC_OFF_SET_SEG_TIMEOUT, 4},
    {IPC_PARAM_APDU_TIMEOUT, IPC_OFF_SET_APDU_TIMEOUT, 4},
    {IPC_PARAM_RETRIES, IPC_OFF_SET_RETRIES, 4},
};

// Zeroes each field whose bit is clear in the mask already stored in the message: mask 0x21 keeps
// the APDU length and the APDU timeout and zeroes the other five.
void ClearUnsetParams(std::span<uint8_t> m) {
  uint16_t mask = IpcGet16(m, IPC_OFF_SET_MASK);
  for (const ParamField& f : kParamFields)
    if ((mask & f.bit) == 0) IpcZero(m, f.off, f.off + f.width);
}

}  // namespace

// Every field is written first and the clearing comes last, so a value given for a field whose bit
// is clear never reaches the wire.
bool IpcTransferParamsWrite(std::span<uint8_t> m, const IpcTransferParams& p) {
  if (m.size() < IPC_SET_PARAMS_LENGTH) return false;
  IpcPut16(m, IPC_OFF_KIND, IPC_KIND_SET_PARAMS);
  IpcPut16(m, IPC_OFF_STATUS, 0);
  IpcPut16(m, IPC_OFF_SET_MASK, p.mask);
  IpcPut16(m, IPC_OFF_SET_SEGMENTATION, p.segmentation);
  IpcPut32(m, IPC_OFF_SET_APDU_LENGTH, p.apdu_length);
  IpcPut32(m, IPC_OFF_SET_MAX_SEGS, p.max_segs);
  IpcPut32(m, IPC_OFF_SET_WINDOW, p.window);
  IpcPut32(m, IPC_OFF_SET_SEG_TIMEOUT, p.seg_timeout);
  IpcPut32(m, IPC_OFF_SET_APDU_TIMEOUT, p.apdu_timeout);
  IpcPut32(m, IPC_OFF_SET_RETRIES, p.retries);
  ClearUnsetParams(m);
  return true;
}

// The mask is returned as read, and the fields are not filtered by it.
bool IpcTransferParamsRead(std::span<const uint8_t> m, IpcTransferParams* p) {
  if (p == nullptr || m.size() < IPC_SET_PARAMS_LENGTH) return false;
  p->mask = IpcGet16(m, IPC_OFF_SET_MASK);
  p->segmentation = IpcGet16(m, IPC_OFF_SET_SEGMENTATION);
  p->apdu_length = IpcGet32(m, IPC_OFF_SET_APDU_LENGTH);
  p->max_segs = IpcGet32(m, IPC_OFF_SET_MAX_SEGS);
  p->window = IpcGet32(m, IPC_OFF_SET_WINDOW);
  p->seg_timeout = IpcGet32(m, IPC_OFF_SET_SEG_TIMEOUT);
  p->apdu_timeout = IpcGet32(m, IPC_OFF_SET_APDU_TIMEOUT);
  p->retries = IpcGet32(m, IPC_OFF_SET_RETRIES);
  return true;
}

// ---------------------------------------------------------------- the table of kinds

namespace {

// What a received frame of a kind must satisfy (when its status is 0 or
// the kind has the checked bit).
enum class Recv : uint8_t {
  None,        // any length
  AtLeast,     // L >= min
  Payload,     // L >= 68 and L = 68 + P
  Aborted,     // L = 69 and P = 1
  Indication,  // as Payload, and both MAC lengths at most 7
  Register,    // L >= 28, then the version check
  Invalid,     // never acceptable
};

// What the sending side clears or sets before writing.
enum class Norm : uint8_t {
  None,
  Register,      // library version at 4
  SetParams,     // fields whose mask bit is clear
  Address4,      // address at 4
  Zero4,         // bytes 4 to 63
  Zero13,        // bytes 13 to 63 (after the priority)
  ConfRequest,   // pad, addresses, byte 52
  UnconfRequest  // pad, addresses, bytes 40 to 63
};

// One row per kind: the client-sent length, the sending normalisation, the receive check with its
// minimum, the daemon's shortest reply, and whether the daemon sends the kind at all.
struct KindRule {
  uint16_t kind;
  uint32_t sent;  // sent length, or 0 for 68 + P
  Norm norm;
  Recv recv;
  uint32_t recv_min;  // for Recv::AtLeast
  uint32_t reply;     // shortest reply the daemon sends, 0 for 68 + P
  bool daemon_sends;
};

// Being 0, P looks like a literal length 0; SERVER_INVALID's reply of 0 is kept from meaning 68 +
// P only because IpcReplyLength tests daemon_sends first.
constexpr uint32_t P = 0;  // "68 + P" in the columns sent and reply

// FindKind searches it linearly; a kind absent from it is unknown to every function below.
constexpr KindRule kKinds[] = {
    // kind                        sent  normalisation         received check      min  reply daemon
    {IPC_KIND_CONFIRMATION, 4, Norm::None, Recv::Payload, 0, P, true},
    {IPC_KIND_SERVER_ABORTED, 4, Norm::None, Recv::Aborted, 0, 69, true},
    {IPC_KIND_CONF_INDICATION, 4, Norm::None, Recv::Indication, 0, P, true},
    {IPC_KIND_UNCONF_INDICATION, 4, Norm::None, Recv::Indication, 0, P, true},
    {IPC_KIND_REGISTER, 52, Norm::Register, Recv::Register, 0, 28, true},
    {IPC_KIND_SET_PARAMS, 32, Norm::SetParams, Recv::None, 0, 4, true},
    {IPC_KIND_ADD_PID, 8, Norm::None, Recv::None, 0, 4, true},
    {IPC_KIND_REMOVE_PID, 8, Norm::None, Recv::None, 0, 4, true},
    {IPC_KIND_NEW_PID, 4, Norm::None, Recv::AtLeast, 8, 8, true},
    {IPC_KIND_SET_VALUE_ALL, 6, Norm::None, Recv::None, 0, 4, true},
    {IPC_KIND_GET_VALUE_ALL, 4, Norm::None, Recv::AtLeast, 6, 6, true},
    {IPC_KIND_IOCTL, P, Norm::Zero4, Recv::Payload, 0, P, true},
    {IPC_KIND_SET_VALUE, 18, Norm::Address4, Recv::None, 0, 4, true},
    {IPC_KIND_GET_VALUE, 16, Norm::Address4, Recv::AtLeast, 6, 6, true},
    {IPC_KIND_CANCEL, P, Norm::Zero13, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_CONF_REQUEST, P, Norm::ConfRequest, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_UNCONF_REQUEST, P, Norm::UnconfRequest, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_SERVER_DROP, 12, Norm::None, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_SERVER_INVALID, 12, Norm::None, Recv::Invalid, 0, 0, false},
    {IPC_KIND_SERVER_ACK, P, Norm::Zero13, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_SERVER_ERROR, P, Norm::Zero13, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_SERVER_REJECT, P, Norm::Zero13, Recv::AtLeast, 12, 12, true},
    {IPC_KIND_SERVER_ABORT, P, Norm::Zero13, Recv::AtLeast, 12, 12, true},
};

const KindRule* FindKind(uint16_t kind) {
  for (const KindRule& r : kKinds)
    if (r.kind == kind) return &r;
  return nullptr;
}

// 68 + P without wrapping; a P that cannot be framed gives 0.
uint32_t WithPayload(uint32_t payloadLen) {
  // L must stay below the top bit: P up to 0x7FFFFFBB gives L = 0x7FFFFFFF, and one more gives 0.
  if (payloadLen > IPC_LENGTH_TOP_BIT - 1 - IPC_PAYLOAD_OFFSET) return 0;
  return IPC_PAYLOAD_OFFSET + payloadLen;
}

}  // namespace

// The product is taken in 64 bits, raised to at least the ioctl limit and capped below the top
// bit: 1476 bytes by 64 segments is 94464, under 1048576, so the cap is 1048576 + 68 = 1048644.
uint32_t IpcFrameCap(uint32_t maxApdu, uint32_t maxSegments) {
  uint64_t payload = std::max<uint64_t>(uint64_t{maxApdu} * maxSegments, IPC_IOCTL_MAX_PAYLOAD);
  return uint32_t(std::min<uint64_t>(IPC_PAYLOAD_OFFSET + payload, IPC_LENGTH_TOP_BIT - 1));
}

IpcLengthCheck IpcLengthWordCheck(uint32_t length, uint32_t cap) {
  // The top bit is tested before the cap, so such a word reports TopBit whatever the cap.
  if ((length & IPC_LENGTH_TOP_BIT) != 0) return IpcLengthCheck::TopBit;
  return length > cap ? IpcLengthCheck::AboveCap : IpcLengthCheck::Ok;
}

// The disconnect frame needs only its four length bytes. A 10-byte buffer whose word says 6 holds
// a whole frame; one whose word says 7 does not.
bool IpcWholeFrameAt(std::span<const uint8_t> bytes, uint32_t cap) {
  if (bytes.size() < IPC_LENGTH_WORD) return false;
  const uint32_t length = IpcGet32(bytes, 0);
  return IpcLengthWordCheck(length, cap) == IpcLengthCheck::Ok &&
         bytes.size() - IPC_LENGTH_WORD >= length;
}

// An unknown kind carries no payload.
bool IpcKindCarriesPayload(uint16_t kind) {
  const KindRule* r = FindKind(kind);
  return r != nullptr && r->sent == P;
}

uint32_t IpcSentLength(uint16_t kind, uint32_t payloadLen) {
  const KindRule* r = FindKind(kind);
  // An unknown kind is framed as 4 bytes, kind and status only; a P too large to frame gives 0.
  if (r == nullptr) return 4;
  return r->sent == P ? WithPayload(payloadLen) : r->sent;
}

uint32_t IpcReplyLength(uint16_t kind, uint32_t payloadLen) {
  const KindRule* r = FindKind(kind);
  // A P too large to frame also gives 0, through WithPayload.
  if (r == nullptr || !r->daemon_sends) return 0;
  return r->reply == P ? WithPayload(payloadLen) : r->reply;
}

// P is read from the message's own length word, which reads as 0 in a message shorter than 68
// bytes. The status is cleared only once L is known to fit, so a refused message is left
// untouched.
uint32_t IpcFrameNormalise(std::span<uint8_t> m) {
  if (m.size() < 4) return 0;
  uint16_t kind = IpcGet16(m, IPC_OFF_KIND);
  uint32_t payloadLen = IpcGet32(m, IPC_OFF_PAYLOAD_LEN);
  uint32_t length = IpcSentLength(kind, payloadLen);
  if (length == 0 || length > m.size()) return 0;
  IpcPut16(m, IPC_OFF_STATUS, 0);
  const KindRule* r = FindKind(kind);
  // An unknown kind gets no change beyond the cleared status.
  switch (r == nullptr ? Norm::None : r->norm) {
    case Norm::None:
      break;
    case Norm::Register:
      for (size_t i = 0; i < sizeof IPC_LIBRARY_VERSION; ++i)
        m[IPC_OFF_REG_VERSION + i] = IPC_LIBRARY_VERSION[i];
      break;
    case Norm::SetParams:
      ClearUnsetParams(m);
      break;
    case Norm::Address4:
      IpcAddressNormalise(m, IPC_OFF_VALUE_ADDR);
      break;
    case Norm::Zero4:
      // The cleared range ends at 64, so the payload length word is kept, here and for Zero13.
      IpcZero(m, IPC_OFF_TSM_INDEX, IPC_HEADER_SIZE);
      break;
    case Norm::Zero13:
      IpcZero(m, IPC_OFF_SERVICE, IPC_HEADER_SIZE);
      break;
    case Norm::ConfRequest: {
      IpcPut16(m, IPC_OFF_PAD, 0);
      IpcAddressNormalise(m, IPC_OFF_LOCAL_ADDR);
      IpcAddressNormalise(m, IPC_OFF_REMOTE_ADDR);
      // Only a requester that can receive segments accepts a segmented reply.
      bool canReceive = (IpcGet16(m, IPC_OFF_SEGMENTATION) & 1) == 0;
      m[IPC_OFF_SEG_ACCEPTED] = canReceive ? 1 : 0;
      break;
    }
    case Norm::UnconfRequest:
      IpcPut16(m, IPC_OFF_PAD, 0);
      IpcAddressNormalise(m, IPC_OFF_LOCAL_ADDR);
      IpcAddressNormalise(m, IPC_OFF_REMOTE_ADDR);
      // Besides the addresses, everything from the APDU timeout to the end of the header is
      // cleared.
      IpcZero(m, IPC_OFF_APDU_TIMEOUT, IPC_HEADER_SIZE);
      break;
  }
  return length;
}

// ---------------------------------------------------------------- receive check

uint16_t IpcVersionCheck(std::span<uint8_t> reply) {
  // Major times 256 plus minor: 6.1 gives 0x0601 and is marked old, while 6.2 gives 0x0602 and
  // passes. A reply too short for those bytes reads 0 and counts as old, though the status is
  // written only when the message has 4 bytes.
  uint32_t version =
      IpcGet8(reply, IPC_OFF_REPLY_MAJOR) * 256u + IpcGet8(reply, IPC_OFF_REPLY_MINOR);
  if (version <= 0x0601) IpcPut16(reply, IPC_OFF_STATUS, IPC_DAEMON_OLD_RUNTIME);
  return IpcGet16(reply, IPC_OFF_STATUS);
}

IpcCheck IpcFrameVerify(std::span<uint8_t> m) {
  size_t length = m.size();
  if (length < 4) return IpcCheck::BadLength;
  uint16_t kind = IpcGet16(m, IPC_OFF_KIND);
  const KindRule* r = FindKind(kind);
  // An unknown kind is refused whatever its status.
  if (r == nullptr || r->recv == Recv::Invalid) return IpcCheck::BadKind;

  uint16_t status = IpcGet16(m, IPC_OFF_STATUS);
  // Kinds without bit 0x0400, here the control kinds 0x0800 to 0x0809, skip the length check
  // whenever their status is nonzero: a 4-byte 0x0806 with status 5 passes, while with status 0 it
  // needs 6 bytes.
  if (status != 0 && (kind & IPC_KIND_CHECKED_BIT) == 0) {
    // A refusal carries only its status, but a registration reply is
    // always read up to the user identifier. Its status stands: the
    // version check would hide the daemon's own reason.
    if (kind == IPC_KIND_REGISTER && length < IPC_REGISTER_REPLY_MIN) return IpcCheck::BadLength;
    return IpcCheck::Ok;
  }

  // The message must be exactly the header, the length word and the P bytes it announces: L = 100
  // needs P = 32.
  auto payloadOk = [&] {
    return length >= IPC_PAYLOAD_OFFSET && length - IPC_PAYLOAD_OFFSET == IpcPayloadLength(m);
  };
  switch (r->recv) {
    case Recv::None:
      return IpcCheck::Ok;
    case Recv::AtLeast:
      return length >= r->recv_min ? IpcCheck::Ok : IpcCheck::BadLength;
    case Recv::Payload:
      return payloadOk() ? IpcCheck::Ok : IpcCheck::BadLength;
    case Recv::Aborted:
      return length == IPC_PAYLOAD_OFFSET + 1 && IpcPayloadLength(m) == 1 ? IpcCheck::Ok
                                                                          : IpcCheck::BadLength;
    case Recv::Indication:
      if (!payloadOk()) return IpcCheck::BadLength;
      // payloadOk has already ensured 68 bytes, so both MAC length bytes lie inside m.
      if (m[IPC_OFF_LOCAL_ADDR + LINK_OFF_MAC_LEN] > LINK_MAC_MAX ||
          m[IPC_OFF_REMOTE_ADDR + LINK_OFF_MAC_LEN] > LINK_MAC_MAX)
        return IpcCheck::MacTooLong;
      // A requester that refuses segmented replies cannot receive segments.
      if (kind == IPC_KIND_CONF_INDICATION && m[IPC_OFF_SEG_ACCEPTED] == 0)
        IpcPut16(m, IPC_OFF_SEGMENTATION, IpcGet16(m, IPC_OFF_SEGMENTATION) | 2);
      return IpcCheck::Ok;
    case Recv::Register:
      if (length < IPC_REGISTER_REPLY_MIN) return IpcCheck::BadLength;
      // A status-0 registration reply must pass the length test first, then the version check,
      // which may write IPC_DAEMON_OLD_RUNTIME into its status.
      return IpcVersionCheck(m) == IPC_DAEMON_OLD_RUNTIME ? IpcCheck::OldRuntime : IpcCheck::Ok;
    case Recv::Invalid:
      break;
  }
  // Reached only for Recv::Invalid, which has already returned above, or for a value outside the
  // enum.
  return IpcCheck::BadKind;
}

// ---------------------------------------------------------------- status maps

namespace {

// The maps as the link defines them, number for number.
struct StatusPair {
  uint16_t from;
  uint32_t to;
};

// Several daemon statuses share one code: 5 and 6 both give 3, and 513 to 516 and 775 all give 78.
constexpr StatusPair kDaemonStatus[] = {
    {0, 0},    {1, 1},    {4, 2},    {5, 3},    {6, 3},    {8, 10},   {256, 6},  {258, 69},
    {259, 8},  {260, 7},  {263, 74}, {264, 11}, {266, 77}, {513, 78}, {514, 78}, {515, 78},
    {516, 78}, {775, 78}, {517, 80}, {518, 82}, {769, 45}, {772, 79},
};

// Some outcomes keep their number (71 to 74, 80) and others move: 1 gives 58, and 11 gives 62.
constexpr StatusPair kOutcome[] = {
    {0, 0},   {1, 58}, {2, 59},  {3, 60},  {10, 61}, {11, 62}, {12, 65},
    {30, 16}, {70, 3}, {71, 71}, {72, 72}, {73, 73}, {74, 74}, {75, 8},
    {76, 70}, {78, 7}, {79, 11}, {80, 80}, {81, 82}, {82, 79},
};

// Linear search that takes the first match; a code missing from the table gives IPC_STATUS_FAILED.
template <size_t N>
uint32_t MapStatus(const StatusPair (&table)[N], uint16_t from) {
  for (const StatusPair& p : table)
    if (p.from == from) return p.to;
  return IPC_STATUS_FAILED;
}

}  // namespace

uint32_t IpcDaemonStatusMap(uint16_t daemonStatus) {
  return MapStatus(kDaemonStatus, daemonStatus);
}

uint32_t IpcOutcomeMap(uint16_t outcome) { return MapStatus(kOutcome, outcome); }
