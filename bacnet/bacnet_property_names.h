// The standard property identifiers' names by value, as the enumeration
// directory shows them (an empty name: the value has none), then its texts
// for an unknown, a reserved and a proprietary identifier. Lists of
// properties are written with these names and read at compile time
// (BACNET_PROPERTIES), so that a name costs nothing at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "bacnet/list_text.h"

// Property identifiers below this have names.
inline constexpr uint32_t BACNET_PROPERTY_NAMED = 236;

// Indexed directly by identifier: entry v is the name of property v for every v below 236, and the
// three fallbacks sit at 236, 237 and 238. An empty entry (194, 198 to 201, 216, 217, 223 to 225)
// marks an identifier without a name, and BacnetPropertyNamed never matches it. Entry 18 counts as
// a name like any other for that search.
inline constexpr const char* BACNET_PROPERTY_NAMES[] = {
    // property identifiers, by value
    "acked-transitions",                    // 0
    "ack-required",                         // 1
    "action",                               // 2
    "action-text",                          // 3
    "active-text",                          // 4
    "active-vt-sessions",                   // 5
    "alarm-value",                          // 6
    "alarm-values",                         // 7
    "all",                                  // 8
    "all-writes-successful",                // 9
    "apdu-segment-timeout",                 // 10
    "apdu-timeout",                         // 11
    "application-software-version",         // 12
    "archive",                              // 13
    "bias",                                 // 14
    "change-of-state-count",                // 15
    "change-of-state-time",                 // 16
    "notification-class",                   // 17
    "deleted-property-ID-18",               // 18
    "controlled-variable-reference",        // 19
    "controlled-variable-units",            // 20
    "controlled-variable-value",            // 21
    "cov-increment",                        // 22
    "date-list",                            // 23
    "daylight-savings-status",              // 24
    "deadband",                             // 25
    "derivative-constant",                  // 26
    "derivative-constant-units",            // 27
    "description",                          // 28
    "description-of-halt",                  // 29
    "device-address-binding",               // 30
    "device-type",                          // 31
    "effective-period",                     // 32
    "elapsed-active-time",                  // 33
    "error-limit",                          // 34
    "event-enable",                         // 35
    "event-state",                          // 36
    "event-type",                           // 37
    "exception-schedule",                   // 38
    "fault-values",                         // 39
    "feedback-value",                       // 40
    "file-access-method",                   // 41
    "file-size",                            // 42
    "file-type",                            // 43
    "firmware-revision",                    // 44
    "high-limit",                           // 45
    "inactive-text",                        // 46
    "in-process",                           // 47
    "instance-of",                          // 48
    "integral-constant",                    // 49
    "integral-constant-units",              // 50
    "issue-confirmed-notifications",        // 51
    "limit-enable",                         // 52
    "list-of-group-members",                // 53
    "list-of-object-property-references",   // 54
    "list-of-session-keys",                 // 55
    "local-date",                           // 56
    "local-time",                           // 57
    "location",                             // 58
    "low-limit",                            // 59
    "manipulated-variable-reference",       // 60
    "maximum-output",                       // 61
    "max-apdu-length-accepted",             // 62
    "max-info-frames",                      // 63
    "max-master",                           // 64
    "max-pres-value",                       // 65
    "minimum-off-time",                     // 66
    "minimum-on-time",                      // 67
    "minimum-output",                       // 68
    "min-pres-value",                       // 69
    "model-name",                           // 70
    "modification-date",                    // 71
    "notify-type",                          // 72
    "number-of-apdu-retries",               // 73
    "number-of-states",                     // 74
    "object-identifier",                    // 75
    "object-list",                          // 76
    "object-name",                          // 77
    "object-property-reference",            // 78
    "object-type",                          // 79
    "optional",                             // 80
    "out-of-service",                       // 81
    "output-units",                         // 82
    "event-parameters",                     // 83
    "polarity",                             // 84
    "present-value",                        // 85
    "priority",                             // 86
    "priority-array",                       // 87
    "priority-for-writing",                 // 88
    "process-identifier",                   // 89
    "program-change",                       // 90
    "program-location",                     // 91
    "program-state",                        // 92
    "proportional-constant",                // 93
    "proportional-constant-units",          // 94
    "protocol-conformance-class",           // 95
    "protocol-object-types-supported",      // 96
    "protocol-services-supported",          // 97
    "protocol-version",                     // 98
    "read-only",                            // 99
    "reason-for-halt",                      // 100
    "recipient",                            // 101
    "recipient-list",                       // 102
    "reliability",                          // 103
    "relinquish-default",                   // 104
    "required",                             // 105
    "resolution",                           // 106
    "segmentation-supported",               // 107
    "setpoint",                             // 108
    "setpoint-reference",                   // 109
    "state-text",                           // 110
    "status-flags",                         // 111
    "system-status",                        // 112
    "time-delay",                           // 113
    "time-of-active-time-reset",            // 114
    "time-of-state-count-reset",            // 115
    "time-synchronization-recipients",      // 116
    "units",                                // 117
    "update-interval",                      // 118
    "utc-offset",                           // 119
    "vendor-identifier",                    // 120
    "vendor-name",                          // 121
    "vt-classes-supported",                 // 122
    "weekly-schedule",                      // 123
    "attempted-samples",                    // 124
    "average-value",                        // 125
    "buffer-size",                          // 126
    "client-cov-increment",                 // 127
    "cov-resubscription-interval",          // 128
    "current-notify-time",                  // 129
    "event-time-stamps",                    // 130
    "log-buffer",                           // 131
    "log-device-object-property",           // 132
    "enable",                               // 133
    "log-interval",                         // 134
    "maximum-value",                        // 135
    "minimum-value",                        // 136
    "notification-threshold",               // 137
    "previous-notify-time",                 // 138
    "protocol-revision",                    // 139
    "records-since-notification",           // 140
    "record-count",                         // 141
    "start-time",                           // 142
    "stop-time",                            // 143
    "stop-when-full",                       // 144
    "total-record-count",                   // 145
    "valid-samples",                        // 146
    "window-interval",                      // 147
    "window-samples",                       // 148
    "maximum-value-timestamp",              // 149
    "minimum-value-timestamp",              // 150
    "variance-value",                       // 151
    "active-cov-subscriptions",             // 152
    "backup-failure-timeout",               // 153
    "configuration-files",                  // 154
    "database-revision",                    // 155
    "direct-reading",                       // 156
    "last-restore-time",                    // 157
    "maintenance-required",                 // 158
    "member-of",                            // 159
    "mode",                                 // 160
    "operation-expected",                   // 161
    "setting",                              // 162
    "silenced",                             // 163
    "tracking-value",                       // 164
    "zone-members",                         // 165
    "life-safety-alarm-values",             // 166
    "max-segments-accepted",                // 167
    "profile-name",                         // 168
    "auto-slave-discovery",                 // 169
    "manual-slave-address-binding",         // 170
    "slave-address-binding",                // 171
    "slave-proxy-enable",                   // 172
    "last-notify-record",                   // 173
    "schedule-default",                     // 174
    "accepted-modes",                       // 175
    "adjust-value",                         // 176
    "count",                                // 177
    "count-before-change",                  // 178
    "count-change-time",                    // 179
    "cov-period",                           // 180
    "input-reference",                      // 181
    "limit-monitoring-interval",            // 182
    "logging-object",                       // 183
    "logging-record",                       // 184
    "prescale",                             // 185
    "pulse-rate",                           // 186
    "scale",                                // 187
    "scale-factor",                         // 188
    "update-time",                          // 189
    "value-before-change",                  // 190
    "value-set",                            // 191
    "value-change-time",                    // 192
    "align-intervals",                      // 193
    "",                                     // 194
    "interval-offset",                      // 195
    "last-restart-reason",                  // 196
    "logging-type",                         // 197
    "",                                     // 198
    "",                                     // 199
    "",                                     // 200
    "",                                     // 201
    "restart-notification-recipients",      // 202
    "time-of-device-restart",               // 203
    "time-synchronization-interval",        // 204
    "trigger",                              // 205
    "utc-time-synchronization-recipients",  // 206
    "node-subtype",                         // 207
    "node-type",                            // 208
    "structured-object-list",               // 209
    "subordinate-annotations",              // 210
    "subordinate-list",                     // 211
    "actual-shed-level",                    // 212
    "duty-window",                          // 213
    "expected-shed-level",                  // 214
    "full-duty-baseline",                   // 215
    "",                                     // 216
    "",                                     // 217
    "requested-shed-level",                 // 218
    "shed-duration",                        // 219
    "shed-level-descriptions",              // 220
    "shed-levels",                          // 221
    "state-description",                    // 222
    "",                                     // 223
    "",                                     // 224
    "",                                     // 225
    "door-alarm-state",                     // 226
    "door-extended-pulse-time",             // 227
    "door-members",                         // 228
    "door-open-too-long-time",              // 229
    "door-pulse-time",                      // 230
    "door-status",                          // 231
    "door-unlock-delay-time",               // 232
    "lock-status",                          // 233
    "masked-alarm-values",                  // 234
    "secured-status",                       // 235
                                            // fallbacks
    "unknown-property", "reserved-property", "proprietary-property"};
// Fails the build when an entry is added or dropped, since every later name would shift to the
// wrong identifier. For example, losing entry 194 makes 195 read "last-restart-reason" and leaves
// 238 entries instead of 239.
static_assert(std::size(BACNET_PROPERTY_NAMES) == BACNET_PROPERTY_NAMED + 3);

// The identifier a standard property's name stands for;
// BACNET_PROPERTY_NAMED for any other name.
constexpr uint32_t BacnetPropertyNamed(std::string_view name) {
  // Linear search over the 236 named entries only, so a fallback text such as "unknown-property"
  // is not a name. The empty test stops an empty word from matching the empty entries. Because the
  // function is constexpr, it runs at compile time for BACNET_PROPERTIES, costing up to 236
  // compares per word.
  for (uint32_t i = 0; i < BACNET_PROPERTY_NAMED; ++i)
    if (!name.empty() && name == BACNET_PROPERTY_NAMES[i]) return i;
  // The sentinel equals the index of the first fallback, so the result also indexes
  // BACNET_PROPERTY_NAMES: an unknown name yields "unknown-property".
  return BACNET_PROPERTY_NAMED;
}

// The identifiers the names stand for, in the order written, and the first
// word that names no property.
template <size_t N>
struct BacnetPropertyNames {
  // One identifier per word, in order, with duplicates kept. The failing word's entry holds
  // BACNET_PROPERTY_NAMED, and entries after it stay 0 from value-initialization.
  std::array<uint32_t, N> list;
  // Left value-initialized when every word names a property.
  BacnetListWord fault;
};

// N must be the text's word count. kBacnetPropertyNames takes it from BacnetWordCount, so the loop
// reads exactly that many words.
template <size_t N>
constexpr BacnetPropertyNames<N> BacnetReadPropertyNames(std::string_view text) {
  // Zeroes both the list and the fault before any word is read.
  BacnetPropertyNames<N> read{};
  // Position in text, carried across words so that each read starts where the last one ended.
  size_t i = 0;
  for (uint32_t& property : read.list) {
    // Skips any run of spaces before a word, so "object-name  units" still reads as two words.
    while (text[i] == ' ')
      ++i;
    // The word found at i, with its start and length in text. The fault kind passed in is what a
    // word naming no property will report.
    const BacnetListWord word = BacnetWordAt(text, i, BacnetListFault::NoPropertyHasThisName);
    // Advances past the word so the next search starts at the following space.
    i += word.length;
    // A name must match whole: "object" alone names nothing, even though "object-name" begins with
    // it.
    property = BacnetPropertyNamed(text.substr(word.start, word.length));
    // The first unnamed word ends the read and is kept as the fault. Later words are never looked
    // at, so only the first bad name is reported.
    if (property == BACNET_PROPERTY_NAMED) {
      read.fault = word;
      break;
    }
  }
  // Returned by value so the result can be held in a constexpr variable.
  return read;
}

// The text is a template argument, so each distinct list text is read once at compile time, and
// every use of that text shares the result.
template <BacnetListText text>
inline constexpr auto kBacnetPropertyNames =
    BacnetReadPropertyNames<BacnetWordCount(text.View())>(text.View());

// A word that names no property fails the build, naming the word.
template <BacnetListText text>
consteval auto BacnetPropertiesNamed() {
  // Instantiated with the fault that was found; this check is what stops the build on a bad word
  // before the list is returned.
  BacnetListReadable<text, kBacnetPropertyNames<text>.fault>();
  // For example, "units present-value units" gives {117, 85, 117}: both order and repeats are
  // kept.
  return kBacnetPropertyNames<text>.list;
}

// BACNET_PROPERTIES("object-identifier object-name"): {75, 77}, in the order
// written.
#define BACNET_PROPERTIES(text) BacnetPropertiesNamed<text>()
