// ReadProperty and ReadPropertyMultiple to a device named by its address:
// waited for on the caller's thread, or completed on the "confimed async
// receive" thread through the caller's callback.
#include "bacnet/asn_read_multi.h"
#include "bacnet/bacnet_enums.h"
#include "runtime/apil/apil.h"
#include "runtime/apil/apil_addr.h"
#include "runtime/apil/apil_async.h"
#include "runtime/apil/apil_image.h"
#include "runtime/apil/apil_read.h"
#include "runtime/apil/apil_services.h"
#include "runtime/apil/velmora.h"

namespace {

// Builds the reference the request is matched by; array_index is converted to unsigned, so -1
// becomes 0xFFFFFFFF.
VelmoraObjPropRef Reference(const VelmoraReadPropertyRequest& r) {
  return {r.object_id, r.property, uint32_t(r.array_index)};
}

// The echo names what was asked for; the device object's wildcard instance
// is answered by any device.
VelmoraStatus EchoCheck(const VelmoraObjPropRef& request, const VelmoraObjPropRef& echo) {
  // The only request whose echo may name another instance is a read of the device type at
  // VELMORA_WILDCARD_INSTANCE, because any device can answer it.
  const bool wildcard = request.object_id.type == BACNET_OBJ_DEVICE &&
                        request.object_id.instance == VELMORA_WILDCARD_INSTANCE;
  // ApilEchoesRequest judges the echo first; a differing instance is then accepted only for the
  // wildcard. For example, asking the wildcard and getting device 1234 back is OK, but asking
  // device 5 and getting 6 back is INVALID_PACKET.
  if (!ApilEchoesRequest(request, echo) ||
      (echo.object_id.instance != request.object_id.instance && !wildcard))
    return VELMORA_STATUS_INVALID_PACKET;
  return VELMORA_STATUS_OK;
}

// A ReadProperty's outcome once its failure, if any, has been read.
VelmoraStatus ReadPropertyOutcome(VelmoraStatus status, const PduDesc& answer,
                                  const VelmoraReadPropertyRequest& request, VelmoraAnyValue* value,
                                  VelmoraAllocator* allocator) {
  // A failed wait or completion passes through unchanged, and the answer is not decoded.
  if (status != VELMORA_STATUS_OK) return status;
  const VelmoraObjPropRef asked = Reference(request);
  // ApilReadPropertyAck decodes into value with the allocator and hands the echoed reference to
  // the lambda; asked is captured by reference and outlives the call.
  return ApilReadPropertyAck(answer, value, allocator,
                             [&](const VelmoraObjPropRef& echo) { return EchoCheck(asked, echo); });
}

// The results are not checked against the request here; the decoder fills results[0..count) and
// its status is mapped.
VelmoraStatus ReadMultiOutcome(VelmoraStatus status, const PduDesc& answer,
                               VelmoraReadMultiResult* results, uint32_t count,
                               VelmoraAllocator* allocator) {
  if (status != VELMORA_STATUS_OK) return status;
  return ApilMapStatus(
      uint32_t(AsnDecodeReadMultiAck(answer.data, answer.length, results, count, allocator)));
}

// Unpacks the context words stored by VelmoraReadPropertyByAddress. The request, value and failure
// pointers are the caller's, so they must stay valid until this callback has run.
void ReadPropertyDelivered(ApilCompletion* done) {
  const ApilContextWords& w = done->words;
  const auto* request = static_cast<const VelmoraReadPropertyRequest*>(w.word[APIL_WORD_RECORD]);
  auto* value = static_cast<VelmoraAnyValue*>(w.word[APIL_WORD_VALUE]);
  auto* allocator = static_cast<VelmoraAllocator*>(w.word[APIL_WORD_ALLOCATOR]);
  const VelmoraStatus status =
      ReadPropertyOutcome(done->status, done->answer, *request, value, allocator);
  // Turns the void* word made by CallbackWord back into the exact callback type it was made from.
  auto callback = reinterpret_cast<VelmoraReadPropertyCallback>(w.word[APIL_WORD_CALLBACK]);
  callback(done->handle, &done->remote, &done->local, status, request, value,
           static_cast<VelmoraFailure*>(w.word[APIL_WORD_USER]));
}

// Adapts the transaction-manager completion to ApilAsyncCompletion, which delivers through
// ReadPropertyDelivered.
void ReadPropertyByAddressDone(CliTsm* tsm, int outcome, const TsmCliInfo* info) {
  ApilAsyncCompletion(tsm, outcome, info, ReadPropertyDelivered);
}

void ReadMultiDelivered(ApilCompletion* done) {
  const ApilContextWords& w = done->words;
  auto* results = static_cast<VelmoraReadMultiResult*>(w.word[APIL_WORD_RECORD]);
  // The RECORD word carries the results pointer, so the count travels as an integer in the VALUE
  // word and is recovered through uintptr_t.
  const auto count = uint32_t(reinterpret_cast<uintptr_t>(w.word[APIL_WORD_VALUE]));
  auto* allocator = static_cast<VelmoraAllocator*>(w.word[APIL_WORD_ALLOCATOR]);
  const VelmoraStatus status =
      ReadMultiOutcome(done->status, done->answer, results, count, allocator);
  auto callback = reinterpret_cast<VelmoraReadPropertyMultipleCallback>(w.word[APIL_WORD_CALLBACK]);
  callback(done->handle, &done->remote, &done->local, status, results, count,
           static_cast<VelmoraFailure*>(w.word[APIL_WORD_USER]));
}

// Same adapter for ReadPropertyMultiple, delivering through ReadMultiDelivered.
void ReadPropertyMultipleByAddressDone(CliTsm* tsm, int outcome, const TsmCliInfo* info) {
  ApilAsyncCompletion(tsm, outcome, info, ReadMultiDelivered);
}

// Every read-access specification names properties; without an allocator every result
// has the storage it claims.
bool ReadMultiArgumentsUsable(const VelmoraReadMultiRequest& request,
                              const VelmoraReadMultiResult* results,
                              const VelmoraAllocator* allocator) {
  // Each spec has one result entry, so results must hold request.count entries.
  if (request.count == 0 || !request.specs || !results) return false;
  for (uint32_t i = 0; i < request.count; ++i)
    if (!request.specs[i].refs || request.specs[i].count == 0) return false;
  // With an allocator, the caller's result storage is not inspected.
  if (allocator) return true;
  for (uint32_t i = 0; i < request.count; ++i)
    if (!ApilResultsUsable(results[i].results, results[i].capacity)) return false;
  return true;
}

// Stores a callback in a context word; the delivery functions cast it back to the same type.
template <typename Callback>
void* CallbackWord(Callback callback) {
  return reinterpret_cast<void*>(callback);
}

}  // namespace

// The leading parameter is unnamed and ignored. Checks run in order: initialisation, address, then
// request and value.
VelmoraStatus VelmoraReadPropertyByAddress(uint32_t, const VelmoraAddress* address,
                                           const VelmoraReadPropertyRequest* request,
                                           VelmoraReadPropertyCallback callback,
                                           const CommParams* params, VelmoraRequestHandle* handle,
                                           VelmoraAnyValue* value, VelmoraFailure* failure,
                                           VelmoraAllocator* allocator) {
  ApilCall call;
  if (!call) return VELMORA_STATUS_NOT_INITIALIZED;
  LinkAddress to{};
  if (!AddrFromPublic(address, &to)) return VELMORA_STATUS_INVALID_ADDRESS;
  if (!request || !ApilValueUsable(value, allocator)) return VELMORA_STATUS_INVALID_PARAMETER;
  // Cleared before either path, so only ApilAsyncExecute can leave a handle behind.
  if (handle) *handle = nullptr;
  const VelmoraObjPropRef asked = Reference(*request);
  // A callback makes the call asynchronous: it returns once issued, and the outcome arrives later
  // through ReadPropertyByAddressDone.
  if (callback) {
    // The positions must match the APIL_WORD_* indices read back in ReadPropertyDelivered; the
    // const_cast exists only to store the request in a void* word.
    const ApilContextWords words = {{failure, CallbackWord(callback),
                                     const_cast<VelmoraReadPropertyRequest*>(request), value,
                                     allocator}};
    return ApilAsyncExecute(&to, &APIL_READ_PROPERTY_SERVICE, &asked, params,
                            ReadPropertyByAddressDone, words, handle);
  }
  // The answer starts empty, so freeing it is also correct when the wait failed.
  PduDesc answer{};
  VelmoraStatus status =
      ApilRequestWait(&to, &APIL_READ_PROPERTY_SERVICE, &asked, params, &answer, failure);
  status = ReadPropertyOutcome(status, answer, *request, value, allocator);
  PduDescFree(&answer);
  return status;
}

VelmoraStatus VelmoraReadPropertyMultipleByAddress(
    uint32_t, const VelmoraAddress* address, const VelmoraReadMultiRequest* request,
    VelmoraReadPropertyMultipleCallback callback, const CommParams* params,
    VelmoraRequestHandle* handle, VelmoraReadMultiResult* results, VelmoraFailure* failure,
    VelmoraAllocator* allocator) {
  ApilCall call;
  if (!call) return VELMORA_STATUS_NOT_INITIALIZED;
  if (!request) return VELMORA_STATUS_INVALID_PARAMETER;
  // A copy of the request is taken before the address is even checked; both paths then use this
  // copy.
  const VelmoraReadMultiRequest asked = *request;
  LinkAddress to{};
  if (!AddrFromPublic(address, &to)) return VELMORA_STATUS_INVALID_ADDRESS;
  if (!ReadMultiArgumentsUsable(asked, results, allocator)) return VELMORA_STATUS_INVALID_PARAMETER;
  if (handle) *handle = nullptr;
  if (callback) {
    // The context words hold results and the count rather than the request, because
    // ReadMultiDelivered needs only those to decode.
    const ApilContextWords words = {{failure, CallbackWord(callback), results,
                                     reinterpret_cast<void*>(uintptr_t(asked.count)), allocator}};
    return ApilAsyncExecute(&to, &APIL_READ_PROPERTY_MULTIPLE_SERVICE, &asked, params,
                            ReadPropertyMultipleByAddressDone, words, handle);
  }
  PduDesc answer{};
  VelmoraStatus status =
      ApilRequestWait(&to, &APIL_READ_PROPERTY_MULTIPLE_SERVICE, &asked, params, &answer, failure);
  // Decodes exactly asked.count results, the same count the arguments were validated against.
  status = ReadMultiOutcome(status, answer, results, asked.count, allocator);
  PduDescFree(&answer);
  return status;
}
