// The name lists of the enumeration directory, one per enumeration, in value
// order: the names, then the unknown text, then (rows with a split) the
// reserved and the proprietary texts. An empty name: the value has none.
#include <cstddef>
#include <iterator>

#include "bacnet/bacnet_enums.h"
#include "bacnet/bacnet_property_names.h"
#include "text/enum_name_check.h"
#include "text/enum_names.h"

namespace {

// Fails the build when a list does not hold exactly the entries its row
// figures call for.
template <size_t N>
consteval EnumNameTable Row(const char* const (&names)[N], uint32_t count,
                            uint32_t firstProprietary = 0, uint32_t limit = 0) {
  // A list holds its count names and then its fallback texts: the unknown text alone, or the
  // unknown, reserved and proprietary texts when a split is given. Row(kObjectTypes, 31, 128,
  // 1024) needs 31 + 3 = 34 entries, and Row(kActions, 2) needs 2 + 1 = 3. Row is consteval, so
  // reaching any throw stops constant evaluation and the build fails.
  if (N != count + (firstProprietary ? 3 : 1)) throw "name list does not match its count";
  // With a split, the first proprietary value must lie strictly above the named values and
  // strictly below the limit. For the object types, 31 < 128 < 1024 holds. A split of 31, or a
  // limit of 128, would be rejected.
  if (firstProprietary && !(count < firstProprietary && firstProprietary < limit))
    throw "split out of order";
  // A limit is meaningless without a split. A row that gives a limit but no split is rejected
  // rather than stored with a zero split.
  if (!firstProprietary && limit) throw "limit without a split";
  // Only the fallback entries, from index count upward, must carry text. Names below count may be
  // empty, as object type 26 and reliability 11 are. Each fallback is read as a string, so a null
  // entry here also stops constant evaluation.
  for (size_t i = count; i < N; ++i)
    if (names[i][0] == '\0') throw "empty fallback text";
  // Stores the list, the number of named values, the split and the limit, in that order. Without a
  // split, the last two stay 0.
  return {names, count, firstProprietary, limit};
}

// Index 0 is "*", Monday to Sunday are 1 to 7, and index 8 is the unknown text. Row(kDaysOfWeek,
// 8) therefore sees 8 + 1 = 9 entries and no split.
constexpr const char* kDaysOfWeek[] = {"*",         "Monday",   "Tuesday",
                                       "Wednesday", "Thursday", "Friday",
                                       "Saturday",  "Sunday",   "unknown-day-of-week"};

// The bit row shares the day names from Monday on.
consteval EnumNameTable DaysOfWeekBits() {
  // Runs Row's checks on the full list and discards the result, so a bad day list fails the build
  // here as well as at row 0. The 9 entries it accepts are what give the shifted view below
  // exactly 7 names plus the unknown text.
  Row(kDaysOfWeek, 8);
  // Starts one entry in, so bit 0 reads "Monday", bit 6 reads "Sunday", and index 7 of the view is
  // "unknown-day-of-week", the same text row 0 uses. This view is built by hand rather than
  // through Row. Any change to kDaysOfWeek must keep the seven day names at 1 to 7 with the
  // unknown text right after them.
  return {kDaysOfWeek + 1, 7, 0, 0};
}

// Values 1 to 12 are the months, 13 and 14 are odd and even months, and 15 is the unknown text.
// Row(kMonths, 15) checks this as 15 + 1 = 16 entries.
constexpr const char* kMonths[] = {"*",        "January",    "February",    "March",
                                   "April",    "May",        "June",        "July",
                                   "August",   "September",  "October",     "November",
                                   "December", "odd-months", "even-months", "unknown-month"};

// Named object types run from 0 to 30, with 26 left empty, followed by the three fallbacks. Row 3
// declares 31 names, a split at 128 and a limit of 1024. A new type goes before the fallbacks, and
// its row count must grow with it or Row's size check fails.
constexpr const char* kObjectTypes[] = {
    "analog-input", "analog-output", "analog-value", "binary-input", "binary-output",
    "binary-value", "calendar", "command", "device", "event-enrollment", "file", "group", "loop",
    "multi-state-input", "multi-state-output", "notification-class", "program", "schedule",
    "averaging", "multi-state-value", "trend-log", "life-safety-point", "life-safety-zone",
    "accumulator", "pulse-converter", "event-log", "", "trend-log-multiple", "load-control",
    "structured-view", "access-door",
    // fallbacks
    "unknown-object", "reserved-object", "proprietary-object"};

// The property row's list is the codec's, which lists of properties are
// written with.
constexpr const auto& kProperties = BACNET_PROPERTY_NAMES;

// Two names and the unknown text, with no split, so Row(kActions, 2) needs exactly 3 entries.
constexpr const char* kActions[] = {"direct", "reverse", "unknown-action"};

// Two named values, 0 and 1, then the unknown text. Row 6 has no split.
constexpr const char* kBinaryPv[] = {"inactive", "active", "unknown-binary-PV"};

// Six named statuses, 0 to 5, then the unknown, reserved and proprietary texts. Row 7 splits at 64
// with a limit of 65536, and 6 < 64 < 65536 passes Row.
constexpr const char* kDeviceStatus[] = {
    "operational", "operational-read-only", "download-required", "download-in-progress",
    "non-operational", "backup-in-progress",
    // fallbacks
    "unknown-device-status", "reserved-device-status", "proprietary-device-status"};

// Six states, 0 to 5, plus three fallbacks. Row 8 checks them against a split of 64 and a limit of
// 65536.
constexpr const char* kEventStates[] = {
    "normal", "fault", "offnormal", "high-limit", "low-limit", "life-safety-alarm",
    // fallbacks
    "unknown-event-state", "reserved-event-state", "proprietary-event-state"};

// Bit positions 0 to 2, then the unknown text. Row 9 is Row(kEventTransitionBits, 3), with no
// split.
constexpr const char* kEventTransitionBits[] = {"to-offnormal", "to-fault", "to-normal",
                                                "unknown-event-transition-bit"};

// Twelve event types, 0 to 11. Index 7 keeps its parenthesised note: the name check drops '(' and
// ')' and turns the space into '_', so it spells BUFFER_READY_DEPRECATED, while index 10 spells
// BUFFER_READY. Row 10's count and split are also tied to the codec's figures at the end.
constexpr const char* kEventTypes[] = {
    "change-of-bitstring", "change-of-state", "change-of-value", "command-failure",
    "floating-limit", "out-of-range", "complex-event-type", "buffer-ready (deprecated)",
    "change-of-life-safety", "extended", "buffer-ready", "unsigned-range",
    // fallbacks
    "unknown-event-type", "reserved-event-type", "proprietary-event-type"};

// Two limit-enable bits, 0 and 1, then the unknown text, with no split.
constexpr const char* kLimitEnableBits[] = {"low-limit-enable", "high-limit-enable",
                                            "unknown-limit-enable"};

// Three notify types, 0 to 2, then the unknown text (row 12).
constexpr const char* kNotifyTypes[] = {"alarm", "event", "ack-notification",
                                        "unknown-notify-type"};

// Two polarities and the unknown text. The words "normal" and "reverse" also appear in other
// lists, but each list is indexed on its own.
constexpr const char* kPolarities[] = {"normal", "reverse", "unknown-polarity"};

// Five errors, 0 to 4, with three fallbacks. Row 14 splits at 64 with a limit of 65536.
constexpr const char* kProgramErrors[] = {"normal", "load-failed", "internal", "program", "other",
                                          // fallbacks
                                          "unknown-program-error", "reserved-program-error",
                                          "proprietary-program-error"};

// Six requests, 0 to 5, and the unknown text, with no split (row 15).
constexpr const char* kProgramRequests[] = {
    "ready", "load", "run", "halt", "restart", "unload", "unknown-program-request"};

// Six states and the unknown text. This has the same shape as the requests list but is a separate
// row (16).
constexpr const char* kProgramStates[] = {
    "idle", "loading", "running", "waiting", "halted", "unloading", "unknown-program-state"};

// Thirteen reliabilities, 0 to 12, with 11 left empty. The empty name is allowed because it lies
// below count, whereas an empty fallback would fail Row. Row 17 splits at 64.
constexpr const char* kReliabilities[] = {
    "no-fault-detected", "no-sensor", "over-range", "under-range", "open-loop", "shorted-loop",
    "no-output", "unreliable-other", "process-error", "multi-state-fault", "configuration-error",
    "", "communication-failure",
    // fallbacks
    "unknown-reliability", "reserved-reliability", "proprietary-reliability"};

// Four segmentation choices, 0 to 3, and the unknown text (row 18).
constexpr const char* kSegmentations[] = {"segmented-both", "segmented-transmit",
                                          "segmented-receive", "no-segmentation",
                                          "unknown-segmentation"};

// Indexed by bit position, not by service choice: 40 bits, 0 to 39, then the unknown text, so row
// 19 is Row(kServicesSupportedBits, 40) and needs 41 entries. Confirmed and unconfirmed services
// are interleaved here, which is why the name checks below read the separate choice lists instead.
constexpr const char* kServicesSupportedBits[] = {
    // bit positions
    "acknowledge-alarm",                   // 0
    "confirmed-cov-notification",          // 1
    "confirmed-event-notification",        // 2
    "get-alarm-summary",                   // 3
    "get-enrollment-summary",              // 4
    "subscribe-cov",                       // 5
    "atomic-read-file",                    // 6
    "atomic-write-file",                   // 7
    "add-list-element",                    // 8
    "remove-list-element",                 // 9
    "create-object",                       // 10
    "delete-object",                       // 11
    "read-property",                       // 12
    "read-property-conditional",           // 13
    "read-property-multiple",              // 14
    "write-property",                      // 15
    "write-property-multiple",             // 16
    "device-communication-control",        // 17
    "confirmed-private-transfer",          // 18
    "confirmed-text-message",              // 19
    "reinitialize-device",                 // 20
    "vt-open",                             // 21
    "vt-close",                            // 22
    "vt-data",                             // 23
    "authenticate",                        // 24
    "request-key",                         // 25
    "i-am",                                // 26
    "i-have",                              // 27
    "unconfirmed-cov-event-notification",  // 28
    "unconfirmed-event-notification",      // 29
    "unconfirmed-private-transfer",        // 30
    "unconfirmed-text-message",            // 31
    "time-synchronization",                // 32
    "who-has",                             // 33
    "who-is",                              // 34
    "read-range",                          // 35
    "utc-time-synchronization",            // 36
    "life-safety-operation",               // 37
    "subscribe-cov-property",              // 38
    "get-event-information",               // 39
    "unknown-service"};

// Four status flag bits, 0 to 3, and the unknown text (row 20).
constexpr const char* kStatusFlagsBits[] = {"in-alarm", "fault", "overridden", "out-of-service",
                                            "unknown-status-flag"};

// 190 units, 0 to 189, in value order, followed by the three fallbacks, so row 21's
// Row(kEngineeringUnits, 190, 256, 65536) needs 190 + 3 = 193 entries. Entries 115 to 121, named
// deleted-unit-N, still occupy their values. Removing one would require lowering the count and
// would shift every later unit down one value, and no check here catches that shift.
constexpr const char* kEngineeringUnits[] = {
    // units, by value
    "square-meters",                         // 0
    "square-feet",                           // 1
    "milliamperes",                          // 2
    "amperes",                               // 3
    "ohms",                                  // 4
    "volts",                                 // 5
    "kilovolts",                             // 6
    "megavolts",                             // 7
    "volt-amperes",                          // 8
    "kilovolt-amperes",                      // 9
    "megavolt-amperes",                      // 10
    "volt-amperes-reactive",                 // 11
    "kilovolt-amperes-reactive",             // 12
    "megavolt-amperes-reactive",             // 13
    "degrees-phase",                         // 14
    "power-factor",                          // 15
    "joules",                                // 16
    "kilojoules",                            // 17
    "watt-hours",                            // 18
    "kilowatt-hours",                        // 19
    "btus",                                  // 20
    "therms",                                // 21
    "ton-hours",                             // 22
    "joules-per-kilogram-dry-air",           // 23
    "btus-per-pound-dry-air",                // 24
    "cycles-per-hour",                       // 25
    "cycles-per-minute",                     // 26
    "hertz",                                 // 27
    "grams-of-water-per-kilogram-dry-air",   // 28
    "percent-relative-humidity",             // 29
    "millimeters",                           // 30
    "meters",                                // 31
    "inches",                                // 32
    "feet",                                  // 33
    "watts-per-square-foot",                 // 34
    "watts-per-square-meter",                // 35
    "lumens",                                // 36
    "luxes",                                 // 37
    "foot-candles",                          // 38
    "kilograms",                             // 39
    "pounds-mass",                           // 40
    "tons",                                  // 41
    "kilograms-per-second",                  // 42
    "kilograms-per-minute",                  // 43
    "kilograms-per-hour",                    // 44
    "pounds-mass-per-minute",                // 45
    "pounds-mass-per-hour",                  // 46
    "watts",                                 // 47
    "kilowatts",                             // 48
    "megawatts",                             // 49
    "btus-per-hour",                         // 50
    "horsepower",                            // 51
    "tons-refrigeration",                    // 52
    "pascals",                               // 53
    "kilopascals",                           // 54
    "bars",                                  // 55
    "pounds-force-per-square-inch",          // 56
    "centimeters-of-water",                  // 57
    "inches-of-water",                       // 58
    "millimeters-of-mercury",                // 59
    "centimeters-of-mercury",                // 60
    "inches-of-mercury",                     // 61
    "degrees-Celsius",                       // 62
    "degrees-Kelvin",                        // 63
    "degrees-Fahrenheit",                    // 64
    "degree-days-Celsius",                   // 65
    "degree-days-Fahrenheit",                // 66
    "years",                                 // 67
    "months",                                // 68
    "weeks",                                 // 69
    "days",                                  // 70
    "hours",                                 // 71
    "minutes",                               // 72
    "seconds",                               // 73
    "meters-per-second",                     // 74
    "kilometers-per-hour",                   // 75
    "feet-per-second",                       // 76
    "feet-per-minute",                       // 77
    "miles-per-hour",                        // 78
    "cubic-feet",                            // 79
    "cubic-meters",                          // 80
    "imperial-gallons",                      // 81
    "liters",                                // 82
    "us-gallons",                            // 83
    "cubic-feet-per-minute",                 // 84
    "cubic-meters-per-second",               // 85
    "imperial-gallons-per-minute",           // 86
    "liters-per-second",                     // 87
    "liters-per-minute",                     // 88
    "us-gallons-per-minute",                 // 89
    "degrees-angular",                       // 90
    "degrees-Celsius-per-hour",              // 91
    "degrees-Celsius-per-minute",            // 92
    "degrees-Fahrenheit-per-hour",           // 93
    "degrees-Fahrenheit-per-minute",         // 94
    "no-units",                              // 95
    "parts-per-million",                     // 96
    "parts-per-billion",                     // 97
    "percent",                               // 98
    "percent-per-second",                    // 99
    "per-minute",                            // 100
    "per-second",                            // 101
    "psi-per-degree-Fahrenheit",             // 102
    "radians",                               // 103
    "revolutions-per-minute",                // 104
    "currency-1",                            // 105
    "currency-2",                            // 106
    "currency-3",                            // 107
    "currency-4",                            // 108
    "currency-5",                            // 109
    "currency-6",                            // 110
    "currency-7",                            // 111
    "currency-8",                            // 112
    "currency-9",                            // 113
    "currency-10",                           // 114
    "deleted-unit-115",                      // 115
    "deleted-unit-116",                      // 116
    "deleted-unit-117",                      // 117
    "deleted-unit-118",                      // 118
    "deleted-unit-119",                      // 119
    "deleted-unit-120",                      // 120
    "deleted-unit-121",                      // 121
    "kilohms",                               // 122
    "megohms",                               // 123
    "millivolts",                            // 124
    "kilojoules-per-kilogram",               // 125
    "megajoules",                            // 126
    "joules-per-degree-Kelvin",              // 127
    "joules-per-kilogram-degree-Kelvin",     // 128
    "kilohertz",                             // 129
    "megahertz",                             // 130
    "per-hour",                              // 131
    "milliwatts",                            // 132
    "hectopascals",                          // 133
    "millibars",                             // 134
    "cubic-meters-per-hour",                 // 135
    "liters-per-hour",                       // 136
    "kilowatt-hours-per-square-meter",       // 137
    "killowatt-hours-per-square-foot",       // 138
    "megajoules-per-square-meter",           // 139
    "megajoules-per-square-foot",            // 140
    "watts-per-square-meter-degree-kelvin",  // 141
    "cubic-feet-per-second",                 // 142
    "percent-obscuration-per-foot",          // 143
    "percent-obscuration-per-meter",         // 144
    "milliohms",                             // 145
    "megawatt-hours",                        // 146
    "kilo-btus",                             // 147
    "mega-btus",                             // 148
    "kilojoules-per-kilogram-dry-air",       // 149
    "megajoules-per-kilogram-dry-air",       // 150
    "kilojoules-per-degree-Kelvin",          // 151
    "megajoules-per-degree-Kelvin",          // 152
    "newton",                                // 153
    "grams-per-second",                      // 154
    "grams-per-minute",                      // 155
    "tons-per-hour",                         // 156
    "kilo-btus-per-hour",                    // 157
    "hundredths-seconds",                    // 158
    "milliseconds",                          // 159
    "newton-meters",                         // 160
    "millimeters-per-second",                // 161
    "millimeters-per-minute",                // 162
    "meters-per-minute",                     // 163
    "meters-per-hour",                       // 164
    "cubic-meters-per-minute",               // 165
    "meters-per-second-per-second",          // 166
    "amperes-per-meter",                     // 167
    "amperes-per-square-meter",              // 168
    "ampere-square-meters",                  // 169
    "farads",                                // 170
    "henrys",                                // 171
    "ohm-meters",                            // 172
    "siemens",                               // 173
    "siemens-per-meter",                     // 174
    "teslas",                                // 175
    "volts-per-degree-Kelvin",               // 176
    "volts-per-meter",                       // 177
    "webers",                                // 178
    "candelas",                              // 179
    "candelas-per-square-meter",             // 180
    "degrees-Kelvin-per-hour",               // 181
    "degrees-Kelvin-per-minute",             // 182
    "joule-seconds",                         // 183
    "radians-per-second",                    // 184
    "square-meters-per-Newton",              // 185
    "kilograms-per-cubic-meter",             // 186
    "newton-seconds",                        // 187
    "newtons-per-meter",                     // 188
    "watts-per-meter-per-degree-Kelvin",     // 189
    // fallbacks
    "unknown-engineering-units", "reserved-engineering-units", "proprietary-engineering-units"};

// Two file access methods and the unknown text (row 22).
constexpr const char* kFileAccessMethods[] = {"record-access", "stream-access",
                                              "unknown-file-access-method"};

// Fifteen modes, 0 to 14, then three fallbacks. Row 23 splits at 256 with a limit of 65536.
constexpr const char* kLifeSafetyModes[] = {
    "off", "on", "test", "manned", "unmanned", "armed", "disarmed", "prearmed", "slow", "fast",
    "disconnected", "enabled", "disabled", "automatic-release-disabled", "default",
    // fallbacks
    "unknown-life-safety-mode", "reserved-life-safety-mode", "proprietary-life-safety-mode"};

// Ten operations, 0 to 9, and three fallbacks. Row 24 splits at 64.
constexpr const char* kLifeSafetyOperations[] = {
    "none", "silence", "silence-audible", "silence-visual", "reset", "reset-alarm", "reset-fault",
    "unsilence", "unsilence-audible", "unsilence-visual",
    // fallbacks
    "unknown-life-safety-operation", "reserved-life-safety-operation",
    "proprietary-life-safety-operation"};

// Twenty-four states, 0 to 23, and three fallbacks. Row 25 splits at 256 with a limit of 65536,
// and 24 < 256 passes Row.
constexpr const char* kLifeSafetyStates[] = {
    "quiet", "pre-alarm", "alarm", "fault", "fault-pre-alarm", "fault-alarm", "not-ready", "active",
    "tamper", "test-alarm", "test-active", "test-fault", "test-fault-alarm", "holdup", "duress",
    "tamper-alarm", "abnormal", "emergency-power", "delayed", "blocked", "local-alarm",
    "general-alarm", "supervisory", "test-supervisory",
    // fallbacks
    "unknown-life-safety-state", "reserved-life-safety-state", "proprietary-life-safety-state"};

// Four maintenance values and three fallbacks. Row 26 splits at 256.
constexpr const char* kMaintenance[] = {
    "none", "periodic-test", "need-service-operational", "need-service-inoperative",
    // fallbacks
    "unknown-maintenance", "reserved-maintenance", "proprietary-maintenance"};

// Four silenced states and three fallbacks. Row 27 splits at 64.
constexpr const char* kSilencedStates[] = {
    "unsilenced", "audible-silenced", "visible-silenced", "all-silenced",
    // fallbacks
    "unknown-silenced-state", "reserved-silenced-state", "proprietary-silenced-state"};

// The proprietary text has no "proprietary-" prefix.
constexpr const char* kAccumulatorStatus[] = {
    "normal", "starting", "recovered", "abnormal", "failed",
    // fallbacks
    "unknown-accumulator-status", "reserved-accumulator-status", "accumulator-status"};

// Index 0 is a named value spelled "unknown". It is distinct from the unknown text
// "unknown-node-type" at index 12, which follows the twelve names (row 29, no split).
constexpr const char* kNodeTypes[] = {"unknown",          "system",   "network",    "device",
                                      "organizational",   "area",     "equipment",  "point",
                                      "collection",       "property", "functional", "other",
                                      "unknown-node-type"};

// Its unknown text is the node type's.
constexpr const char* kShedStates[] = {"shed-inactive", "shed-request-pending", "shed-compliant",
                                       "shed-non-compliant", "unknown-node-type"};

// Three log status bits, 0 to 2, and the unknown text (row 31).
constexpr const char* kLogStatusBits[] = {"disabled", "purged", "interrupted",
                                          "unknown-log-status-bit"};

// Three result flag bits, 0 to 2, then the unknown text (row 32).
constexpr const char* kResultFlagsBits[] = {"first-item", "last-item", "more-items",
                                            "unknown-rangeFlag"};

// Four door values, 0 to 3, and the unknown text (row 33).
constexpr const char* kDoorValues[] = {"lock", "unlock", "pulse-unlock", "extended-pulse-unlock",
                                       "unknown-door-value"};

// As with node types, "unknown" at 3 is a named value, and "unknown-lock-status" at 4 is the
// fallback that Row requires to be non-empty.
constexpr const char* kLockStatus[] = {"locked", "unlocked", "fault", "unknown",
                                       "unknown-lock-status"};

// Three statuses, with "unknown" named at 2, then the fallback (row 35).
constexpr const char* kDoorSecuredStatus[] = {"secured", "unsecured", "unknown",
                                              "unknown-door-secured-status"};

// Three statuses and the fallback. Row 36 is Row(kDoorStatus, 3), so it needs exactly 4 entries.
constexpr const char* kDoorStatus[] = {"closed", "opened", "unknown", "unknown-door-status"};

// The proprietary text has no "proprietary-" prefix.
constexpr const char* kDoorAlarmStates[] = {
    "normal", "alarm", "door-open-too-long", "forced-open", "tamper", "door-fault", "lock-down",
    "free-access", "egress-open",
    // fallbacks
    "unknown-door-alarm-state", "reserved-door-alarm-state", "door-alarm-state"};

// Seven classes, 0 to 6, and three fallbacks. Row 38 splits at 64 with a limit of 65536.
constexpr const char* kVtClasses[] = {
    "default-terminal", "ansi-x3-64", "dec-vt52", "dec-vt100", "dec-vt220", "hp-700-94", "ibm-3130",
    // fallbacks
    "unknown-vt-class", "reserved-vt-class", "proprietary-vt-class"};

// Three logging types. Row 39 splits at 64 but with a limit of 256 rather than 65536, and 3 < 64 <
// 256 passes Row.
constexpr const char* kLoggingTypes[] = {"polled", "cov", "triggered",
                                         // fallbacks
                                         "unknown-loggingType", "reserved-loggingType",
                                         "proprietary-loggingType"};

// Eight reasons, 0 to 7, with "unknown" as a named value at 0. Row 40 splits at 64 and limits at
// 256.
constexpr const char* kRestartReasons[] = {
    "unknown", "coldstart", "warmstart", "detected-power-lost", "detected-powered-off",
    "hardware-watchdog", "software-watchdog", "suspended",
    // fallbacks
    "unknown-restart-reason", "reserved-restart-reason", "proprietary-restart-reason"};

// No names at all. Row(kGeneric, 0) checks 0 + 1 = 1 entry, so row 41 holds nothing but its
// unknown text.
constexpr const char* kGeneric[] = {"enumeration"};

// The service choices by number, read by the checks below alone: the
// services-supported bits above are in bit order, which is not choice order.
constexpr const char* kConfirmedServices[] = {"acknowledge-alarm",
                                              "confirmed-cov-notification",
                                              "confirmed-event-notification",
                                              "get-alarm-summary",
                                              "get-enrollment-summary",
                                              "subscribe-cov",
                                              "atomic-read-file",
                                              "atomic-write-file",
                                              "add-list-element",
                                              "remove-list-element",
                                              "create-object",
                                              "delete-object",
                                              "read-property",
                                              "read-property-conditional",
                                              "read-property-multiple",
                                              "write-property",
                                              "write-property-multiple",
                                              "device-communication-control",
                                              "confirmed-private-transfer",
                                              "confirmed-text-message",
                                              "reinitialize-device",
                                              "vt-open",
                                              "vt-close",
                                              "vt-data",
                                              "authenticate",
                                              "request-key",
                                              "read-range",
                                              "life-safety-operation",
                                              "subscribe-cov-property",
                                              "get-event-information"};
// Ten unconfirmed choices by number. A name that begins with "unconfirmed-" loses that word before
// it is compared with its constant.
constexpr const char* kUnconfirmedServices[] = {"i-am",
                                                "i-have",
                                                "unconfirmed-cov-notification",
                                                "unconfirmed-event-notification",
                                                "unconfirmed-private-transfer",
                                                "unconfirmed-text-message",
                                                "time-synchronization",
                                                "who-has",
                                                "who-is",
                                                "utc-time-synchronization"};

// The codec's named numbers are these lists' names.
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, ANALOG_INPUT);
// Each check indexes the list by the constant's value, so a constant that moved is compared with a
// neighbour's name and fails. A value at or past the list's end, or a null entry there, fails as
// well.
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, ANALOG_OUTPUT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, ANALOG_VALUE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, BINARY_INPUT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, BINARY_OUTPUT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, BINARY_VALUE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, CALENDAR);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, COMMAND);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, DEVICE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, EVENT_ENROLLMENT);
// BACNET_OBJ_FILE's entry must be exactly "file". The spelling compares whole names, so any extra
// characters in the list name, or in the constant, are left unmatched and the check fails.
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, FILE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, GROUP);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, LOOP);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, MULTI_STATE_INPUT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, MULTI_STATE_OUTPUT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, NOTIFICATION_CLASS);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, PROGRAM);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, SCHEDULE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, AVERAGING);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, MULTI_STATE_VALUE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, TREND_LOG);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, LIFE_SAFETY_POINT);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, LIFE_SAFETY_ZONE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, ACCUMULATOR);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, PULSE_CONVERTER);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, EVENT_LOG);
// TREND_LOG_MULTIPLE is compared with its own index. Because both lengths must match, "trend-log"
// at that value could not satisfy the longer constant.
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, TREND_LOG_MULTIPLE);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, LOAD_CONTROL);
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, STRUCTURED_VIEW);
// ACCESS_DOOR is the last named object type. A constant for a type past index 30 would land on a
// fallback text and fail.
ENUM_NAME_CHECK(kObjectTypes, BACNET_OBJ_, ACCESS_DOOR);
// Property checks read the codec's own BACNET_PROPERTY_NAMES, so they tie the codec's constants to
// the names it writes, for the properties listed here.
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, ALARM_VALUES);
// ALL, and the OPTIONAL and REQUIRED checks below, are entries in the property list like any
// other. They must spell "all", "optional" and "required" at their values.
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, ALL);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, APDU_TIMEOUT);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, CHANGE_OF_STATE_TIME);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, DESCRIPTION);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, EVENT_STATE);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, LOCAL_DATE);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, MAX_APDU_LENGTH_ACCEPTED);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OBJECT_IDENTIFIER);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OBJECT_LIST);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OBJECT_NAME);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OBJECT_TYPE);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OPTIONAL);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, OUT_OF_SERVICE);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, PRESENT_VALUE);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, PRIORITY_ARRAY);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, RELINQUISH_DEFAULT);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, REQUIRED);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, SEGMENTATION_SUPPORTED);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, STATUS_FLAGS);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, UNITS);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, UTC_OFFSET);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, VENDOR_IDENTIFIER);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, LOG_BUFFER);
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, MODE);
// Only the properties listed above are spelled out. The rest of the codec's property list is
// covered only by row 4's size and split checks.
ENUM_NAME_CHECK(kProperties, BACNET_PROP_, MAX_SEGMENTS_ACCEPTED);
// "acknowledge-alarm" does not start with "confirmed-", so no word is removed and the whole name
// is compared with ACKNOWLEDGE_ALARM.
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, ACKNOWLEDGE_ALARM);
// "confirmed-cov-notification" starts with the kind, which is removed to leave "cov-notification",
// spelling COV_NOTIFICATION. Without the kind argument, the extra word would make this check fail.
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, COV_NOTIFICATION);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, EVENT_NOTIFICATION);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, GET_ALARM_SUMMARY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, GET_ENROLLMENT_SUMMARY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, SUBSCRIBE_COV);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, ATOMIC_READ_FILE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, ATOMIC_WRITE_FILE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, ADD_LIST_ELEMENT);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, REMOVE_LIST_ELEMENT);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, CREATE_OBJECT);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, DELETE_OBJECT);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, READ_PROPERTY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, READ_PROPERTY_CONDITIONAL);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, READ_PROPERTY_MULTIPLE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, WRITE_PROPERTY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, WRITE_PROPERTY_MULTIPLE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_,
                     DEVICE_COMMUNICATION_CONTROL);
// PRIVATE_TRANSFER and TEXT_MESSAGE lose "confirmed-" the same way. The unconfirmed checks below
// reuse these constant names under their own prefix and list.
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, PRIVATE_TRANSFER);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, TEXT_MESSAGE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, REINITIALIZE_DEVICE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, VT_OPEN);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, VT_CLOSE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, VT_DATA);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, AUTHENTICATE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, REQUEST_KEY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, READ_RANGE);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, LIFE_SAFETY_OPERATION);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, SUBSCRIBE_COV_PROPERTY);
ENUM_NAME_CHECK_KIND(kConfirmedServices, "confirmed-", BACNET_SERVICE_, GET_EVENT_INFORMATION);
// Besides the names, the list length must equal the codec's count, 30 entries here. A new
// confirmed service therefore needs both a list entry and a count change.
static_assert(std::size(kConfirmedServices) == BACNET_CONFIRMED_SERVICE_COUNT,
              "BACNET_CONFIRMED_SERVICE_COUNT is not the number of confirmed services");
// Unconfirmed choices use the BACNET_UNCONFIRMED_ prefix and the "unconfirmed-" kind. "i-am" has
// no such word, so I_AM is compared with the whole name.
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, I_AM);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, I_HAVE);
// "unconfirmed-cov-notification" minus its kind spells COV_NOTIFICATION. This is the same constant
// name as the confirmed one, but under the other prefix and list.
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, COV_NOTIFICATION);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, EVENT_NOTIFICATION);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, PRIVATE_TRANSFER);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, TEXT_MESSAGE);
// "time-synchronization" carries no kind word, so it is compared whole with TIME_SYNCHRONIZATION,
// as is the UTC variant below.
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_,
                     TIME_SYNCHRONIZATION);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, WHO_HAS);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_, WHO_IS);
ENUM_NAME_CHECK_KIND(kUnconfirmedServices, "unconfirmed-", BACNET_UNCONFIRMED_,
                     UTC_TIME_SYNCHRONIZATION);
// The ten entries must match BACNET_UNCONFIRMED_SERVICE_COUNT, so adding a choice on only one side
// fails the build.
static_assert(std::size(kUnconfirmedServices) == BACNET_UNCONFIRMED_SERVICE_COUNT,
              "BACNET_UNCONFIRMED_SERVICE_COUNT is not the number of unconfirmed services");
// Event types are checked in value order, 0 to 11, against the same list that row 10 serves.
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, CHANGE_OF_BITSTRING);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, CHANGE_OF_STATE);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, CHANGE_OF_VALUE);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, COMMAND_FAILURE);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, FLOATING_LIMIT);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, OUT_OF_RANGE);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, COMPLEX_EVENT_TYPE);
// Traced: "buffer-ready (deprecated)" becomes b,u,f,f,e,r,_,r,e,a,d,y,_ and then deprecated with
// both parentheses skipped. The result, "buffer_ready_deprecated", matches BUFFER_READY_DEPRECATED
// lowered letter for letter.
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, BUFFER_READY_DEPRECATED);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, CHANGE_OF_LIFE_SAFETY);
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, EXTENDED);
// BUFFER_READY must sit at index 10, the undecorated name. If it were swapped with index 7, the
// length test would fail both checks.
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, BUFFER_READY);
// UNSIGNED_RANGE is the last named event type, at 11. Past it, index 12 holds the unknown text.
ENUM_NAME_CHECK(kEventTypes, BACNET_EVENT_TYPE_, UNSIGNED_RANGE);

}  // namespace

// One row per enumeration, in the order the trailing comments number them. Every Row and
// DaysOfWeekBits call is consteval, so each list's checks run while the table is built and any
// failure stops the build. Row 4 requires the codec's property list to hold BACNET_PROPERTY_NAMED
// + 3 entries, with its split of 512 above that count.
constexpr EnumNameTable VelmoraEnumNames[VELMORA_ENUM_ROWS] = {
    Row(kDaysOfWeek, 8),                                    // 0
    DaysOfWeekBits(),                                       // 1
    Row(kMonths, 15),                                       // 2
    Row(kObjectTypes, 31, 128, 1024),                       // 3
    Row(kProperties, BACNET_PROPERTY_NAMED, 512, 4194304),  // 4
    Row(kActions, 2),                                       // 5
    Row(kBinaryPv, 2),                                      // 6
    Row(kDeviceStatus, 6, 64, 65536),                       // 7
    Row(kEventStates, 6, 64, 65536),                        // 8
    Row(kEventTransitionBits, 3),                           // 9
    Row(kEventTypes, 12, 64, 65536),                        // 10
    Row(kLimitEnableBits, 2),                               // 11
    Row(kNotifyTypes, 3),                                   // 12
    Row(kPolarities, 2),                                    // 13
    Row(kProgramErrors, 5, 64, 65536),                      // 14
    Row(kProgramRequests, 6),                               // 15
    Row(kProgramStates, 6),                                 // 16
    Row(kReliabilities, 13, 64, 65536),                     // 17
    Row(kSegmentations, 4),                                 // 18
    Row(kServicesSupportedBits, 40),                        // 19
    Row(kStatusFlagsBits, 4),                               // 20
    Row(kEngineeringUnits, 190, 256, 65536),                // 21
    Row(kFileAccessMethods, 2),                             // 22
    Row(kLifeSafetyModes, 15, 256, 65536),                  // 23
    Row(kLifeSafetyOperations, 10, 64, 65536),              // 24
    Row(kLifeSafetyStates, 24, 256, 65536),                 // 25
    Row(kMaintenance, 4, 256, 65536),                       // 26
    Row(kSilencedStates, 4, 64, 65536),                     // 27
    Row(kAccumulatorStatus, 5, 64, 65536),                  // 28
    Row(kNodeTypes, 12),                                    // 29
    Row(kShedStates, 4),                                    // 30
    Row(kLogStatusBits, 3),                                 // 31
    Row(kResultFlagsBits, 3),                               // 32
    Row(kDoorValues, 4),                                    // 33
    Row(kLockStatus, 4),                                    // 34
    Row(kDoorSecuredStatus, 3),                             // 35
    Row(kDoorStatus, 3),                                    // 36
    Row(kDoorAlarmStates, 9, 64, 65536),                    // 37
    Row(kVtClasses, 7, 64, 65536),                          // 38
    Row(kLoggingTypes, 3, 64, 256),                         // 39
    Row(kRestartReasons, 8, 64, 256),                       // 40
    Row(kGeneric, 0),                                       // 41
};
// Ties the VELMORA_ENUM_EVENT_TYPE row's count and split to the codec's BACNET_EVENT_TYPE_COUNT
// and BACNET_EVENT_TYPE_FIRST_PROPRIETARY, so changing either side alone fails the build. No other
// row is tied to codec figures this way.
static_assert(VelmoraEnumNames[VELMORA_ENUM_EVENT_TYPE].count == BACNET_EVENT_TYPE_COUNT &&
                  VelmoraEnumNames[VELMORA_ENUM_EVENT_TYPE].first_proprietary ==
                      BACNET_EVENT_TYPE_FIRST_PROPRIETARY,
              "BACNET_EVENT_TYPE_COUNT or BACNET_EVENT_TYPE_FIRST_PROPRIETARY is not the event "
              "types' row");
