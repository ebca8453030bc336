// The schema table's shape, the rows that property lookups name, and the
// primitive rules of the checker applied to single values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bacnet/asn_check.h"
#include "bacnet/asn_schema.h"
#include "tests/bacnet/support/hex.h"
#include "tests/bacnet/support/schema_rows.h"

namespace {

// Walks every schema row and, for sequence and choice rows, checks that a nonzero bound comes with
// an element array and that a choice has at least one alternative. It also checks that each
// element names a row from 1 to AsnSchemaRowCount - 1, has a context tag of -1 or more, and does
// not point at an unsupported row. The streamed i and k name the failing row and element.
TEST(CheckSchema, ConstructedRowsReferToRealRows) {
  for (uint32_t i = 0; i < AsnSchemaRowCount; ++i) {
    const AsnSchemaType& row = AsnSchemaTable[i];
    const uint8_t tk = static_cast<uint8_t>(row.tag_kind);
    // Only the kind bits decide whether a row is constructed, so rows of every other kind are
    // passed over here.
    if ((tk & AsnKindMask) != AsnKindConstructed) continue;
    if (tk == AsnConstructedSequence || tk == AsnConstructedChoice) {
      // ASSERT rather than EXPECT: a row with a bound but null data would be read in the element
      // loop below, so a failure ends the test at once.
      ASSERT_TRUE(row.bound == 0 || row.data != nullptr) << i;
      if (tk == AsnConstructedChoice) {
        EXPECT_GT(row.bound, 0u) << i;
      }
    }
    // Constructed rows of other kinds get past the first check without leaving the loop, so the
    // kind is tested again before data is read as elements.
    if (tk != AsnConstructedSequence && tk != AsnConstructedChoice) continue;
    // The row keeps data untyped; for these two kinds it is read as an array of exactly bound
    // elements.
    const auto* e = static_cast<const AsnSchemaElement*>(row.data);
    for (uint32_t k = 0; k < row.bound; ++k) {
      EXPECT_GT(e[k].row, 0u) << i << "/" << k;
      EXPECT_LT(e[k].row, AsnSchemaRowCount) << i << "/" << k;
      EXPECT_GE(e[k].context_tag, -1) << i << "/" << k;
      EXPECT_NE(static_cast<uint8_t>(AsnSchemaTable[e[k].row].tag_kind), AsnConstructedUnsupported)
          << i << "/" << k;
    }
  }
}

// Rows whose numbers other code uses, with the datatype their values take.
TEST(CheckSchema, NamedRowsCarryTheirDatatype) {
  // Each entry of kNamedRowDatatypes pairs a row number with the datatype the table must record
  // for that row; a failure prints the row.
  for (const NamedRowDatatype& c : kNamedRowDatatypes)
    EXPECT_EQ(AsnSchemaTable[c.row].datatype, c.datatype) << c.row;
}

// AsnSchemaSeqOfRow gives the element row of a list-wrapper row and 0 for any other row. Rows 0
// and 240 also give 0, as do the identifier and choice rows.
TEST(CheckSchema, ListWrappersAndPlainRows) {
  // BACnetDailySchedule holds a list of BACnetTimeValue, BACnetActionList one
  // of BACnetActionCommand; a plain ObjectIdentifier or a choice is no wrapper.
  const std::pair<uint32_t, uint16_t> kWrappers[] = {{89, 88}, {94, 93}, {196, 141}, {35, 0},
                                                     {137, 0}, {0, 0},   {240, 0}};
  for (const auto& [row, element] : kWrappers)
    EXPECT_EQ(AsnSchemaSeqOfRow(row), element) << row;
  // The pointer form agrees with the number form: row 89 leads to row 88, as in the first pair
  // above, and a null row gives null.
  EXPECT_EQ(AsnSchemaSeqOfElement(&AsnSchemaTable[89]), &AsnSchemaTable[88]);
  EXPECT_EQ(AsnSchemaSeqOfElement(nullptr), nullptr);

  // The first five rows are plain and the rest are not. Row 137, which is no wrapper, is not plain
  // either, and neither are rows 0 and 240.
  const std::pair<uint32_t, bool> kPlain[] = {{3, true},   {17, true},  {77, true},  {80, true},
                                              {143, true}, {78, false}, {87, false}, {137, false},
                                              {0, false},  {240, false}};
  for (const auto& [row, plain] : kPlain)
    EXPECT_EQ(AsnSchemaIsPlain(row), plain) << row;
}

// A value of a constructed datatype is walked by its one row; datatypes
// whose every value is one encoded element have none.
TEST(CheckSchema, ConstructedDatatypesHaveOneRow) {
  // For every row with a non-negative datatype that is not plain, looking that datatype up must
  // lead back to this very row. Two non-plain rows sharing a datatype would therefore fail here.
  for (uint32_t i = 0; i < AsnSchemaRowCount; ++i) {
    const int16_t datatype = AsnSchemaTable[i].datatype;
    if (datatype >= 0 && !AsnSchemaIsPlain(i)) {
      EXPECT_EQ(AsnSchemaRowOfDatatype(datatype), i) << "row " << i;
    }
  }
  // Pairs ending in 0 are datatypes without a row of their own, including the negative -3. The
  // line after shows that a datatype past ASN_TYPE_LAST also gives 0.
  const std::pair<int32_t, uint16_t> kNamed[] = {{32, 98},  {36, 96}, {37, 101}, {22, 102},
                                                 {46, 103}, {21, 87}, {2, 0},    {19, 0},
                                                 {23, 0},   {-3, 0}};
  for (const auto& [datatype, row] : kNamed)
    EXPECT_EQ(AsnSchemaRowOfDatatype(datatype), row) << datatype;
  EXPECT_EQ(AsnSchemaRowOfDatatype(ASN_TYPE_LAST + 1), 0);
}

// One case of the row-rules table: the row to check against, the input as hex text for Hex, the
// AsnCheck result expected, and the octets a successful check must consume.
struct ValueCase {
  uint32_t row;
  std::string octets;
  uint32_t result;
  // Read only when result is AsnCheckOk; failing cases put 0 here and it is never compared.
  uint32_t consumed;  // on success
};

// Consumed counts header and contents. For example, a 4-octet header with 254 repeated octets
// gives 258, and 3 header octets with ten FF octets give 13. Some Ok cases stop before the input
// ends: row 164 takes 2 of its 3 octets, and row 78 leaves the last of "0E 21 01 0F 0F" unread.
const ValueCase kValues[] = {
    // Null and Boolean
    {1, "00", AsnCheckOk, 1},
    {1, "01", AsnCheckBadEncoding, 0},
    {2, "10", AsnCheckOk, 1},
    {2, "11", AsnCheckOk, 1},
    {2, "12", AsnCheckBadEncoding, 0},
    {2, "15 05", AsnCheckBadEncoding, 0},
    {2, "17", AsnCheckBadEncoding, 0},
    {2, "21 01", AsnCheckWrongTag, 0},
    // Unsigned: lengths, octet bounds, ranges
    {3, "21 00", AsnCheckOk, 2},
    {3, "24 FF FF FF FF", AsnCheckOk, 5},
    {3, "20", AsnCheckBadEncoding, 0},
    {3, "25 05 01 02 03 04 05", AsnCheckOutOfRange, 0},
    {7, "22 01 00", AsnCheckOutOfRange, 0},
    {6, "22 FF FF", AsnCheckOk, 3},
    {9, "21 00", AsnCheckOutOfRange, 0},
    {9, "21 10", AsnCheckOk, 2},
    {9, "21 11", AsnCheckOutOfRange, 0},
    {8, "24 80 00 00 00", AsnCheckOutOfRange, 0},
    {13, "21 7F", AsnCheckOk, 2},
    {13, "21 80", AsnCheckOutOfRange, 0},
    {3, "", AsnCheckMissing, 0},
    // Signed, Real, Double, Date, Time
    {14, "30", AsnCheckBadEncoding, 0},
    {14, "34 80 00 00 00", AsnCheckOk, 5},
    {14, "35 05 00 00 00 00 00", AsnCheckOutOfRange, 0},
    {15, "43 00 00 00", AsnCheckBadEncoding, 0},
    {16, "55 08 FF F0 00 00 00 00 00 00", AsnCheckOk, 10},
    {16, "54 00 00 00 00", AsnCheckBadEncoding, 0},
    {38, "B4 17 3B 3B 63", AsnCheckOk, 5},
    // Object identifiers
    {35, "C4 00 00 00 01", AsnCheckOk, 5},
    {35, "C3 00 00 00", AsnCheckBadEncoding, 0},
    {163, "C4 02 3F FF FF", AsnCheckOk, 5},
    {163, "C4 00 00 00 01", AsnCheckInconsistent, 0},
    // Octet strings and their variants
    {26, "60", AsnCheckOk, 1},
    {24, "65 07 01 02 03 04 05 06 07", AsnCheckOk, 9},
    {24, "65 08 01 02 03 04 05 06 07 08", AsnCheckOutOfRange, 0},
    {25, "65 08 01 02 03 04 05 06 07 08", AsnCheckOk, 10},
    {25, "64 01 02 03 04", AsnCheckOutOfRange, 0},
    {40, "63 01 02 03", AsnCheckOk, 4},
    {40, "64 01 02 03 04", AsnCheckBadEncoding, 0},
    // Extended lengths must use their shortest form and fit
    {26, "65 05 01 02 03 04 05", AsnCheckOk, 7},
    {26, "65 04 01 02 03 04", AsnCheckBadEncoding, 0},
    {26, "65 FE 00 05 01 02 03 04 05", AsnCheckBadEncoding, 0},
    {26, "65 FE 00 FE " + Repeat("00 ", 254), AsnCheckOk, 258},
    {26, "65 FF 00 00 00 FE " + Repeat("00 ", 254), AsnCheckBadEncoding, 0},
    {26, "65 FE 00", AsnCheckBadEncoding, 0},
    {26, "65 06 01 02 03 04 05", AsnCheckBadEncoding, 0},
    {26, "66", AsnCheckBadEncoding, 0},
    // Character strings by set
    {17, "70", AsnCheckBadEncoding, 0},
    {17, "71 00", AsnCheckOk, 2},
    {17, "72 00 00", AsnCheckOk, 3},
    {17, "71 06", AsnCheckCharset, 0},
    {17, "72 01 03", AsnCheckBadEncoding, 0},
    {17, "74 01 03 B5 41", AsnCheckOk, 5},
    {17, "75 06 03 00 00 00 41", AsnCheckBadEncoding, 0},
    {17, "75 05 03 00 00 00 41", AsnCheckOk, 7},
    {17, "73 04 00 41", AsnCheckOk, 4},
    {17, "72 04 41", AsnCheckBadEncoding, 0},
    {18, "72 00 41", AsnCheckOk, 3},
    {18, "73 00 41 00", AsnCheckOutOfRange, 0},
    {18, "73 04 00 41", AsnCheckWrongTag, 0},
    {18, "71 06", AsnCheckWrongTag, 0},
    {22, "75 05 04 00 41 00 00", AsnCheckOutOfRange, 0},
    {22, "75 05 04 00 41 00 42", AsnCheckOk, 7},
    {21, "75 09 03 00 00 00 41 00 00 00 00", AsnCheckOutOfRange, 0},
    {19, "74 01 03 B5 00", AsnCheckOutOfRange, 0},
    // Bit strings: unused bits, the 80-bit limit, bit counts
    {29, "81 00", AsnCheckOk, 2},
    {29, "81 01", AsnCheckBadEncoding, 0},
    {29, "82 08 00", AsnCheckBadEncoding, 0},
    {29, "80", AsnCheckBadEncoding, 0},
    {29, "85 0B 00 " + Repeat("FF ", 10), AsnCheckOk, 13},
    {29, "85 0C 00 " + Repeat("FF ", 11), AsnCheckOutOfRange, 0},
    {32, "82 04 00", AsnCheckOk, 3},
    {32, "82 05 00", AsnCheckBadEncoding, 0},
    {27, "82 01 FE", AsnCheckOk, 3},
    {31, "81 00", AsnCheckOk, 2},
    {31, "85 06 00 00 00 00 00 00", AsnCheckOk, 8},
    {31, "85 07 07 00 00 00 00 00 00", AsnCheckBadEncoding, 0},
    // Enumerations below their bounds
    {44, "91 01", AsnCheckOk, 2},
    {44, "91 02", AsnCheckEnumeration, 0},
    {42, "92 03 FF", AsnCheckOk, 3},
    {42, "92 04 00", AsnCheckEnumeration, 0},
    {39, "94 FF FF FF FF", AsnCheckOk, 5},
    {39, "90", AsnCheckBadEncoding, 0},
    {39, "95 05 00 00 00 00 01", AsnCheckOutOfRange, 0},
    // Any primitive, any value, the rest of a PDU, unsupported rows
    {77, "44 00 00 00 00", AsnCheckOk, 5},
    {77, "0E 0F", AsnCheckWrongTag, 0},
    {77, "D1 00", AsnCheckBadEncoding, 0},
    {77, "F1 0F 00", AsnCheckBadEncoding, 0},
    {77, "", AsnCheckMissing, 0},
    {78, "0E 21 01 0F 0F", AsnCheckOk, 4},
    {78, "21 01", AsnCheckMissing, 0},
    {78, "15 0F", AsnCheckBadEncoding, 0},
    {78, "03 0F", AsnCheckBadEncoding, 0},
    {78, "FE 14 FF 14 0F", AsnCheckOk, 4},
    {78, "FE 14 FF 15 0F", AsnCheckBadEncoding, 0},
    {164, "01 02 03", AsnCheckOk, 2},
    {0, "00", AsnCheckUnsupported, 0},
    {95, "00", AsnCheckUnsupported, 0},
    // Constructed values: a choice, a sequence, their tags
    {137, "19 05", AsnCheckOk, 2},
    {104, "F9 0F 01", AsnCheckOk, 3},
    {104, "F9 14 01", AsnCheckWrongTag, 0},
    {104, "F9", AsnCheckWrongTag, 0},
    {137, "2E A4 7A 0C 0A 04 B4 0C 00 00 00 2F", AsnCheckOk, 12},
    {137, "39 05", AsnCheckWrongTag, 0},
    {137, "", AsnCheckMissing, 0},
    {87, "A4 7A 0C 0A 04 B4 0C 00 00 00", AsnCheckOk, 10},
    {87, "A4 7A 0C 0A 04", AsnCheckMissing, 0},
    {102, "0C 00 00 00 01 19 55 29 02", AsnCheckOk, 9},
    // An array index is what the records hold as one: not all ones, their
    // "no index", nor above 31 bits, which the encoders refuse.
    {99, "09 55 1C 7F FF FF FF", AsnCheckOk, 7},
    {99, "09 55 1C FF FF FF FF", AsnCheckOutOfRange, 0},
    {99, "09 55 1C 80 00 00 00", AsnCheckOutOfRange, 0},
    {102, "0C 00 00 00 01 19 55 2C FF FF FF FF", AsnCheckOutOfRange, 0},
    {101, "0C 00 00 00 01 19 55 2C FF FF FF FF", AsnCheckOutOfRange, 0},
    // A record count announces the list that follows
    {182, "31 00 21 02 61 41 61 42", AsnCheckOk, 8},
    {182, "31 00 21 02 61 41", AsnCheckInconsistent, 0},
    {182, "31 00 21 02 21 05", AsnCheckInconsistent, 0},
    {182, "31 00 21 00", AsnCheckOk, 4},
    {102, "0C 00 00 00 01 1E 0F", AsnCheckBadEncoding, 0},
};

// Each case gets a fresh reader over its own octets. AsnCheckElement lowers reader.remaining as it
// reads, so the octets consumed are the input size minus what remains. An empty hex string yields
// a zero-length input, which the table expects to check as AsnCheckMissing.
TEST(CheckValue, RowRulesTable) {
  for (const ValueCase& c : kValues) {
    const std::vector<uint8_t> octets = Hex(c.octets);
    AsnCheckReader reader;
    AsnCheckReaderInit(&reader, octets.data(), static_cast<uint32_t>(octets.size()));
    EXPECT_EQ(AsnCheckElement(&reader, c.row), c.result) << "row " << c.row << ": " << c.octets;
    // Only a successful check leaves remaining at a position worth comparing.
    if (c.result == AsnCheckOk) {
      EXPECT_EQ(octets.size() - reader.remaining, c.consumed)
          << "row " << c.row << ": " << c.octets;
    }
  }
}

// The index passed to AsnCheckType chooses the check. -1 reads the whole list of the row's
// elements, 0 wants only an unsigned length, and a positive index reads just one element.
TEST(CheckValue, ArrayIndexSelectsTheCheck) {
  // Three object identifiers: the whole array, its length, one element.
  const std::vector<uint8_t> list = Hex("C4 00 00 00 01 C4 00 00 00 02 C4 00 80 00 01");
  AsnCheckReader reader;
  AsnCheckReaderInit(&reader, list.data(), static_cast<uint32_t>(list.size()));
  // Index -1 reads all three identifiers, 15 octets, and leaves none.
  EXPECT_EQ(AsnCheckType(&reader, AsnRowObjectId, -1), AsnCheckOk);
  EXPECT_EQ(reader.remaining, 0u);

  AsnCheckReaderInit(&reader, list.data(), static_cast<uint32_t>(list.size()));
  // Index 0 expects the array's length, an unsigned, so an object identifier in its place is the
  // wrong tag.
  EXPECT_EQ(AsnCheckType(&reader, AsnRowObjectId, 0), AsnCheckWrongTag);

  const std::vector<uint8_t> length = Hex("21 03");
  AsnCheckReaderInit(&reader, length.data(), static_cast<uint32_t>(length.size()));
  EXPECT_EQ(AsnCheckType(&reader, AsnRowObjectId, 0), AsnCheckOk);

  AsnCheckReaderInit(&reader, list.data(), static_cast<uint32_t>(list.size()));
  // Index 2 reads one element only: 5 of the 15 octets go and 10 remain, whichever element the
  // index names.
  EXPECT_EQ(AsnCheckType(&reader, AsnRowObjectId, 2), AsnCheckOk);
  EXPECT_EQ(reader.remaining, 10u);
}

// expected_count, set before the call, is compared with the number of elements read; after a match
// it is back at -1. The closing octet ends the list without being consumed, so of 7 octets 1
// remains.
TEST(CheckValue, ListStopsAtClosingTagAndCountsMustAgree) {
  const std::vector<uint8_t> list = Hex("21 01 21 02 21 03 1F");
  AsnCheckReader reader;
  AsnCheckReaderInit(&reader, list.data(), static_cast<uint32_t>(list.size()));
  reader.expected_count = 3;
  EXPECT_EQ(AsnCheckSequenceOf(&reader, AsnRowUnsigned), AsnCheckOk);
  EXPECT_EQ(reader.remaining, 1u);
  EXPECT_EQ(reader.expected_count, -1);

  AsnCheckReaderInit(&reader, list.data(), static_cast<uint32_t>(list.size()));
  reader.expected_count = 2;
  // Three elements read against an expected 2 makes the list AsnCheckInconsistent.
  EXPECT_EQ(AsnCheckSequenceOf(&reader, AsnRowUnsigned), AsnCheckInconsistent);

  // A list of elements that may take no octet cannot spin on a stray octet.
  const std::vector<uint8_t> stray = Hex("44 00 00 00 00");
  // The reader is reinitialised before each call because remaining carries over from the previous
  // check.
  AsnCheckReaderInit(&reader, stray.data(), static_cast<uint32_t>(stray.size()));
  EXPECT_EQ(AsnCheckSequenceOf(&reader, AsnRowSetpointReference), AsnCheckWrongTag);
}

}  // namespace
