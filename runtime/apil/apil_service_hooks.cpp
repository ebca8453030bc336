// The service hook interface: the descriptor of each hook id, and the
// registration of the application's handlers in the dispatch's tables.
#include <array>

#include "bacnet/asn_event_notif.h"
#include "bacnet/asn_hook_requests.h"
#include "bacnet/asn_service.h"
#include "bacnet/asn_status.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/apil.h"
#include "runtime/apil/apil_dispatch.h"

namespace {

// Adapts AsnDecodeIAm to the three-argument decode signature of the descriptors. It ignores the
// arena and passes on AsnDecodeIAm's own status.
int32_t IAmDecode(AsnCursor* cursor, void* out, uint8_t**) { return AsnDecodeIAm(cursor, out); }

// Lets a decoder that returns nothing fill the descriptor's int32_t decode slot. The status it
// reports is always ASN_OK.
template <void (*Decode)(AsnCursor*, void*, uint8_t**)>
int32_t ArenaDecode(AsnCursor* cursor, void* out, uint8_t** arena) {
  Decode(cursor, out, arena);
  return ASN_OK;
}

// The descriptor of every id without a row: size 0, no size or decode function, and
// APIL_NO_SERVICE, which Checked answers with NOT_SUPPORTED.
constexpr VelmoraHookDescriptor kNone = {0, nullptr, nullptr, APIL_NO_SERVICE,
                                         APIL_TABLE_UNCONFIRMED};

// The request size comes from the type argument. For example, both COV rows get
// sizeof(VelmoraCovNotifRequest) and differ only in table and service. The fields are filled in
// the order size, size function, decoder, service, table.
template <typename R>
constexpr VelmoraHookDescriptor Hook(uint8_t table, uint8_t service,
                                     uint32_t (*size)(const uint8_t*, uint32_t),
                                     int32_t (*decode)(AsnCursor*, void*, uint8_t**)) {
  return {uint32_t(sizeof(R)), size, decode, service, table};
}

constexpr uint8_t kC = APIL_TABLE_CONFIRMED;
constexpr uint8_t kU = APIL_TABLE_UNCONFIRMED;

struct HookRow {
  uint32_t hook;
  VelmoraHookDescriptor descriptor;
};

// Each event-notification service appears twice per table, once with VelmoraEventNotifRequest and
// once with the flat VelmoraEventNotif. Only the descriptor tells such hooks apart. The I-Am row
// alone has no size function.
constexpr HookRow kRows[] = {
    {VELMORA_HOOK_I_AM, Hook<VelmoraIAmRequest>(kU, BACNET_UNCONFIRMED_I_AM, nullptr, IAmDecode)},
    {VELMORA_HOOK_I_HAVE,
     Hook<VelmoraIHaveRequest>(kU, BACNET_UNCONFIRMED_I_HAVE, AsnDecodedSizeIHave, AsnDecodeIHave)},
    {VELMORA_HOOK_CONFIRMED_COV_NOTIF,
     Hook<VelmoraCovNotifRequest>(kC, BACNET_SERVICE_COV_NOTIFICATION, AsnDecodedSizeCovNotif,
                                  AsnDecodeCovNotif)},
    {VELMORA_HOOK_UNCONFIRMED_COV_NOTIF,
     Hook<VelmoraCovNotifRequest>(kU, BACNET_UNCONFIRMED_COV_NOTIFICATION, AsnDecodedSizeCovNotif,
                                  AsnDecodeCovNotif)},
    {VELMORA_HOOK_CONFIRMED_EVENT_NOTIF,
     Hook<VelmoraEventNotifRequest>(kC, BACNET_SERVICE_EVENT_NOTIFICATION,
                                    AsnDecodedSizeEventNotifRequest,
                                    ArenaDecode<AsnDecodeEventNotifRequest>)},
    {VELMORA_HOOK_UNCONFIRMED_EVENT_NOTIF,
     Hook<VelmoraEventNotifRequest>(kU, BACNET_UNCONFIRMED_EVENT_NOTIFICATION,
                                    AsnDecodedSizeEventNotifRequest,
                                    ArenaDecode<AsnDecodeEventNotifRequest>)},
    {VELMORA_HOOK_UNCONFIRMED_PRIVATE_TRANSFER,
     Hook<VelmoraPrivateTransfer>(kU, BACNET_UNCONFIRMED_PRIVATE_TRANSFER,
                                  AsnDecodedSizePrivateTransfer, AsnDecodePrivateTransferArena)},
    {VELMORA_HOOK_CONFIRMED_EVENT_NOTIF_FLAT,
     Hook<VelmoraEventNotif>(kC, BACNET_SERVICE_EVENT_NOTIFICATION, AsnDecodedSizeEventNotif,
                             ArenaDecode<AsnDecodeEventNotif>)},
    {VELMORA_HOOK_UNCONFIRMED_EVENT_NOTIF_FLAT,
     Hook<VelmoraEventNotif>(kU, BACNET_UNCONFIRMED_EVENT_NOTIFICATION, AsnDecodedSizeEventNotif,
                             ArenaDecode<AsnDecodeEventNotif>)},
};

// Every id its row, the rest none.
constexpr std::array<VelmoraHookDescriptor, APIL_HOOK_IDS> ByHook() {
  // Filling with kNone first leaves every id that has no row refused. If two rows named one id,
  // the later row would win.
  std::array<VelmoraHookDescriptor, APIL_HOOK_IDS> hooks{};
  hooks.fill(kNone);
  for (const HookRow& row : kRows)
    hooks[row.hook] = row.descriptor;
  return hooks;
}
constexpr std::array<VelmoraHookDescriptor, APIL_HOOK_IDS> kHooks = ByHook();

// The descriptor of a hook id that names a service, or the status that
// refuses it.
VelmoraStatus Checked(uint32_t hook, const VelmoraHookDescriptor** descriptor) {
  // The range check comes first so that kHooks is never indexed past its end. For example, hook ==
  // APIL_HOOK_IDS gives INVALID_PARAMETER, while an in-range id without a row gives NOT_SUPPORTED.
  if (hook >= APIL_HOOK_IDS) return VELMORA_STATUS_INVALID_PARAMETER;
  if (kHooks[hook].service == APIL_NO_SERVICE) return VELMORA_STATUS_NOT_SUPPORTED;
  *descriptor = &kHooks[hook];
  return VELMORA_STATUS_OK;
}

}  // namespace

VelmoraStatus VelmoraSetServiceHook(uint32_t hook, VelmoraServiceHook handler) {
  ApilCall call;
  // ApilCall counts this call while the library is open, so VelmoraTerminate waits for it to
  // leave.
  if (!call) return VELMORA_STATUS_NOT_INITIALIZED;
  const VelmoraHookDescriptor* d = nullptr;
  // Any nonzero status from Checked is returned unchanged.
  if (VelmoraStatus status = Checked(hook, &d)) return status;
  // The descriptor's address is stored with the handler, which is what the getter compares
  // against.
  ApilHandlerSet(d, handler);
  return VELMORA_STATUS_OK;
}

VelmoraStatus VelmoraGetServiceHook(uint32_t hook, VelmoraServiceHook* handler) {
  ApilCall call;
  if (!call) return VELMORA_STATUS_NOT_INITIALIZED;
  const VelmoraHookDescriptor* d = nullptr;
  if (VelmoraStatus status = Checked(hook, &d)) return status;
  // The id is checked before the output pointer, so a bad id reports its own status even when
  // handler is null.
  if (!handler) return VELMORA_STATUS_INVALID_PARAMETER;
  // Hooks that share a table and service share one row. For example,
  // VELMORA_HOOK_CONFIRMED_EVENT_NOTIF and its _FLAT variant both use kC with
  // BACNET_SERVICE_EVENT_NOTIFICATION. The pointer comparison gives null unless this very hook was
  // the one set.
  const ApilHandlerRow row = ApilHandlerGet(d->table, d->service);
  *handler = row.descriptor == d ? row.handler : nullptr;
  return VELMORA_STATUS_OK;
}
