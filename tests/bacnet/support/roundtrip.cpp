/*
 * Drives the datatype codecs through round trips in tests. A value's record is encoded, and every
 * output room that is too small must be refused with nothing written. The decoded octets must be
 * consumed whole and fill exactly the measured storage, and re-encoding must reproduce the same
 * octets. DecodeThroughRow sizes a guarded buffer by the row's measure and passes a
 * downward-growing arena only when the measure exceeds the fixed record. The list check runs
 * packed records through the list encoder, the schema checker and the list decoder, both with a
 * counting allocator and with caller storage.
 */
#include "tests/bacnet/support/roundtrip.h"

#include "bacnet/asn_check.h"
#include "bacnet/asn_datatype.h"
#include "tests/bacnet/support/counting_allocator.h"
#include "tests/bacnet/support/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Scratch size for each encode before the output is trimmed. An encoding longer than this fails
// the callers' ASN_OK assertions.
constexpr uint32_t kRoom = 4096;

// The row's encoder over the record bytes: a record, or packed texts for
// a variable-size datatype.
int32_t EncodeAt(const AsnDatatype* row, std::span<const uint8_t> record, AsnCursor* cursor) {
  // The span's length matters only for variable rows, where it bounds the packed texts. Fixed rows
  // take row->size bytes from its start.
  if (row->size >= 0) return row->encode(record.data(), cursor);
  AsnTextSource source = {record.data(), uint32_t(record.size())};
  return row->encode(&source, cursor);
}

int32_t Encode(const AsnDatatype* row, std::span<const uint8_t> record, Bytes* out) {
  out->assign(kRoom, 0);
  AsnCursor c = AsnCursorOver(out->data(), kRoom);
  int32_t status = EncodeAt(row, record, &c);
  // Trims the output to the bytes the cursor advanced over, including when the status is a
  // failure.
  out->resize(size_t(c.current - out->data()));
  return status;
}

int32_t EncodeValue(const VelmoraAnyValue* value, Bytes* out) {
  out->assign(kRoom, 0);
  AsnCursor c = AsnCursorOver(out->data(), kRoom);
  int32_t status = AsnEncodeTypedArray(value, &c);
  out->resize(size_t(c.current - out->data()));
  return status;
}

}  // namespace

// Builds a bit string with one bit per element, in order. Bits({1,0,1}) gives length 3, with each
// bit set from its element as uint8_t.
VelmoraBitString Bits(std::initializer_list<int> bits) {
  VelmoraBitString b{};
  VelmoraBitStringInit(&b, uint32_t(bits.size()));
  uint32_t i = 0;
  for (int bit : bits)
    VelmoraBitStringSetBit(&b, i++, uint8_t(bit));
  return b;
}

uint8_t* RoundTripKeep::Block(size_t n) {
  // Sized as (n+7)/8+1 elements: n 10 gives 3 and n 0 gives 1. The returned pointer therefore
  // always comes from a non-empty block held by this keep.
  blocks_.emplace_back((n + 7) / 8 + 1, 0);
  return reinterpret_cast<uint8_t*>(blocks_.back().data());
}

RoundTripDecoded DecodeThroughRow(int32_t code, std::span<const uint8_t> octets) {
  const AsnDatatype* row = AsnDatatypeFind(code);
  const auto n = uint32_t(octets.size());
  const uint32_t size =
      row->decoded_size ? row->decoded_size(octets.data(), n) : uint32_t(row->size);
  RoundTripDecoded d(size);
  uint8_t* top = d.buffer.data() + size;
  // An arena only where one is needed, as the list codec gives it.
  const bool variable = row->size < 0;
  // top starts at the buffer's end and the decoder moves it down. Variable rows, and fixed rows
  // whose measure equals row->size, get no arena.
  uint8_t** arena = !variable && size > uint32_t(row->size) ? &top : nullptr;
  AsnCursor in = AsnCursorOverConst(octets.data(), n);
  uint32_t used = 0;
  row->decode(&in, d.buffer.data(), arena, &used);
  // The decode's status is not kept; callers judge by consumed, used and the guards.
  d.consumed = size_t(in.current - octets.data());
  // Adds the record part to the arena taken from the top. For example, row size 16 with measure 40
  // and top moved down 24 gives used 40.
  d.used = (variable ? used : uint32_t(row->size)) + uint32_t(d.buffer.data() + size - top);
  return d;
}

int32_t EncodeThroughRow(int32_t code, const void* record, Bytes* out) {
  const AsnDatatype* row = AsnDatatypeFind(code);
  // A null row or a missing encoder gives ASN_NO_CODEC before any output.
  if (!row || !row->encode) return ASN_NO_CODEC;
  return Encode(row, {static_cast<const uint8_t*>(record), size_t(row->size)}, out);
}

bool SchemaAcceptsValues(int32_t code, const uint8_t* data, uint32_t length) {
  AsnCheckReader reader;
  AsnCheckReaderInit(&reader, data, length);
  // Each pass must take one element off the front, and an empty input is accepted at once.
  while (reader.remaining != 0) {
    bool taken = false;
    for (uint32_t row = 0; row < AsnSchemaRowCount && !taken; ++row) {
      if (AsnSchemaTable[row].datatype != code) continue;
      AsnCheckReader one;
      AsnCheckReaderInit(&one, reader.cursor, reader.remaining);
      // A row counts only if it checks OK and takes at least one octet, so remaining always
      // shrinks and the loop ends. The first such row in table order takes the element.
      if (AsnCheckElement(&one, row) == AsnCheckOk && one.remaining < reader.remaining) {
        reader = one;
        taken = true;
      }
    }
    if (!taken) return false;
  }
  return true;
}

void ExpectRoundTrip(int32_t code, const RoundTripValue& value) {
  SCOPED_TRACE(testing::Message() << "datatype " << code << ", " << value.name);
  const AsnDatatype* row = AsnDatatypeFind(code);
  ASSERT_TRUE(row && row->encode && row->decode);
  RoundTripKeep keep;
  const std::span<const uint8_t> record = value.make(keep);
  Bytes first;
  ASSERT_EQ(Encode(row, record, &first), ASN_OK);
  if (value.octets) {
    EXPECT_EQ(first, Hex(value.octets));
  }

  // Every room shorter than the full encoding must be refused with ASN_NO_ROOM and the cursor left
  // at its start, so no partial output is written.
  for (uint32_t room = 0; room < first.size(); ++room) {
    Bytes out(room);  // exactly the room: a write past it is caught
    AsnCursor c = AsnCursorOver(out.data(), room);
    EXPECT_EQ(EncodeAt(row, record, &c), ASN_NO_ROOM) << "room " << room;
    EXPECT_EQ(c.current, out.data()) << "room " << room;
  }

  const auto n = uint32_t(first.size());
  // Decoding the fresh encoding must read all of it and fill exactly the size it measured, with
  // the guards unchanged.
  RoundTripDecoded d = DecodeThroughRow(code, first);
  EXPECT_EQ(d.consumed, first.size()) << "the whole encoding is one value";
  EXPECT_EQ(d.used, d.size) << "storage used";
  EXPECT_TRUE(d.buffer.guardsIntact());
  // Gives the bytes to re-encode: a variable row's record is as long as the decode reported, and a
  // fixed row's is row->size.
  const uint32_t fixed = row->size < 0 ? d.used : uint32_t(row->size);
  uint32_t used = 0;

  AsnCursor skip = AsnCursorOverConst(first.data(), n);
  // With no output and no arena, the decoder must still walk to the end of the encoding.
  row->decode(&skip, nullptr, nullptr, &used);
  EXPECT_EQ(skip.current, skip.end) << "skipped without output";

  Bytes second;
  ASSERT_EQ(Encode(row, {d.buffer.data(), fixed}, &second), ASN_OK);
  EXPECT_EQ(second, first);

  // The constructed decoders bound every read themselves: each shorter
  // prefix, in a block of exactly its length, decodes inside it and inside
  // the storage its own decoded size asks for.
  if (code < ASN_TYPE_PRIORITY_VALUE || code == ASN_TYPE_WEEK_N_DAY) return;
  for (size_t k = 0; k < first.size(); ++k) {
    const Bytes prefix(first.begin(), first.begin() + std::ptrdiff_t(k));
    RoundTripDecoded cut = DecodeThroughRow(code, prefix);
    EXPECT_LE(cut.consumed, k) << "prefix " << k;
    EXPECT_LE(cut.used, cut.size) << "prefix " << k;
    EXPECT_TRUE(cut.buffer.guardsIntact()) << "prefix " << k;
  }
}

void ExpectListRoundTrip(int32_t code, const std::vector<const RoundTripValue*>& values) {
  SCOPED_TRACE(testing::Message() << "datatype " << code << ", list of " << values.size());
  const AsnDatatype* row = AsnDatatypeFind(code);
  ASSERT_TRUE(row && row->encode && row->decode);
  RoundTripKeep keep;
  Bytes packed;
  for (const RoundTripValue* v : values) {
    std::span<const uint8_t> record = v->make(keep);
    packed.insert(packed.end(), record.begin(), record.end());
  }
  // Copies the packed records into 64-bit words so the list data is 8-aligned. size/8+1 keeps the
  // copy non-empty, so 0 bytes still gives one word.
  std::vector<uint64_t> aligned(packed.size() / 8 + 1);
  if (!packed.empty()) std::memcpy(aligned.data(), packed.data(), packed.size());
  // The list holds the code, the aligned data, its byte length and the number of values.
  const VelmoraAnyValue list = {code, aligned.data(), uint32_t(packed.size()),
                                uint32_t(values.size())};
  Bytes octets;
  ASSERT_EQ(EncodeValue(&list, &octets), ASN_OK);
  const auto n = uint32_t(octets.size());
  EXPECT_TRUE(SchemaAcceptsValues(code, octets.data(), n)) << "checker refuses the encoding";
  // This one measure sets both the expected single allocation and the caller-storage capacity
  // below.
  const uint32_t size = AsnDecodedSizeList(row, octets.data(), n);

  CountingAllocator a;
  VelmoraAnyValue v{};
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, nullptr, 0));
  ASSERT_EQ(AsnDecodeValueList(row, octets.data(), n, &v, a.get()), ASN_OK);
  EXPECT_EQ(v.type, code);
  EXPECT_EQ(v.count, uint32_t(values.size()));
  // An allocator-backed decode must request exactly one block of the measured size, or none when
  // the list needs no storage.
  EXPECT_EQ(a.sizes, size ? std::vector<uint32_t>{size} : std::vector<uint32_t>{});
  Bytes again;
  ASSERT_EQ(EncodeValue(&v, &again), ASN_OK);
  EXPECT_EQ(again, octets);
  EXPECT_TRUE(VelmoraAnyValueFree(a.get(), &v));
  EXPECT_TRUE(a.guards_intact);

  GuardedBuffer own(size);
  if (size > 1) {  // a record with no room at all only asks
    // One octet short of the measure, with no allocator to fall back on, the decode must fail with
    // ASN_NO_SPACE.
    ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, own.data(), size - 1));
    EXPECT_EQ(AsnDecodeValueList(row, octets.data(), n, &v, nullptr), ASN_NO_SPACE);
  }
  // With exact capacity the decode must succeed without an allocator. A zero measure passes no
  // storage at all.
  ASSERT_TRUE(VelmoraAnyValueInitEmpty(&v, size ? own.data() : nullptr, size));
  ASSERT_EQ(AsnDecodeValueList(row, octets.data(), n, &v, nullptr), ASN_OK);
  EXPECT_TRUE(own.guardsIntact());
  ASSERT_EQ(EncodeValue(&v, &again), ASN_OK);
  EXPECT_EQ(again, octets);
}

void ExpectCutShortStaysInside(int32_t code, const RoundTripValue& value) {
  SCOPED_TRACE(testing::Message() << "datatype " << code << ", " << value.name);
  const AsnDatatype* row = AsnDatatypeFind(code);
  // Only fixed-size rows qualify, since row->size is used below as the record length.
  ASSERT_TRUE(row && row->encode && row->decode && row->size >= 0);
  RoundTripKeep keep;
  Bytes whole;
  ASSERT_EQ(Encode(row, value.make(keep), &whole), ASN_OK);
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "first " << n << " octets");
    const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    // Each cut is measured on its own, and its measure must never be less than the fixed record.
    const uint32_t size =
        row->decoded_size ? row->decoded_size(cut.data(), uint32_t(n)) : uint32_t(row->size);
    ASSERT_GE(size, uint32_t(row->size));
    GuardedBuffer buffer(size);
    // The record starts zeroed, so fields that a cut-short decode leaves unset hold a known value
    // for the encode at the end.
    std::memset(buffer.data(), 0, size);
    uint8_t* top = buffer.data() + size;
    uint8_t** arena = size > uint32_t(row->size) ? &top : nullptr;
    AsnCursor in = AsnCursorOverConst(cut.data(), uint32_t(n));
    uint32_t used = 0;
    row->decode(&in, buffer.data(), arena, &used);
    EXPECT_TRUE(in.current >= cut.data() && in.current <= in.end);
    // The decoder must take exactly the measured extra from the arena, which lands top at the
    // record's end. With no arena, size equals row->size and top never moved.
    EXPECT_EQ(top, buffer.data() + row->size) << "storage used";
    EXPECT_TRUE(buffer.guardsIntact());
    Bytes out;
    // The status is not checked. This step runs the encoder over whatever record a cut-short
    // decode left behind.
    Encode(row, {buffer.data(), uint32_t(row->size)}, &out);
  }
}
