/*
 * Builds and queries the object model of the simulated devices. VmdDeviceComplete gives objects
 * the identifying properties, and the device object its list and limits, wherever the site leaves
 * them out; reads find those properties only after it has run. VmdDeviceRead finds an object and a
 * property, then returns the whole value, an array's length or one element, or a BACnet error. The
 * encoding helpers write one application element into a small buffer trimmed to its length, and
 * VmdDeviceIAm joins four such elements. VmdAddressReaches decides which devices an address
 * reaches.
 */
#include "daemon/vmd_device.h"

#include <algorithm>
#include <cstring>

#include "bacnet/asn_primitive.h"
#include "bacnet/asn_property.h"
#include "bacnet/bacnet_enums.h"

namespace {

// One application element; the values here always encode.
std::vector<uint8_t> Element(AsnEncoder encode, const void* value) {
  // A 16-byte buffer; where the encoder's cursor stops gives the length the result is trimmed to.
  std::vector<uint8_t> out(16);
  AsnCursor c = AsnCursorOver(out.data(), uint32_t(out.size()));
  encode(value, &c);
  out.resize(size_t(c.current - out.data()));
  return out;
}

std::vector<uint8_t> ObjectIdElement(const VmdObject& o) {
  VelmoraObjectId id{o.type, o.instance};
  return Element(AsnEncodeObjectId, &id);
}

std::vector<uint8_t> UnsignedElement(AsnEncoder encode, uint32_t v) { return Element(encode, &v); }

VmdProperty Implied(uint32_t id, VmdValueForm form, std::vector<std::vector<uint8_t>> elements) {
  return VmdProperty{id, VmdValue{form, std::move(elements)}, 0};
}

// Adds the property unless the object has it; `front` keeps the identifying
// properties ahead of the site's own.
void Imply(VmdObject* o, VmdProperty p, bool front, size_t* at) {
  // A property the site defines wins, and the implied one is dropped.
  if (VmdObjectFindProperty(*o, p.id)) return;
  if (!front) {
    o->properties.push_back(std::move(p));
    return;
  }
  // `at` counts this object's front insertions. Object_Identifier lands at 0 and Object_Type at 1,
  // or Object_Type at 0 when the site defined Object_Identifier itself.
  o->properties.insert(o->properties.begin() + ptrdiff_t(*at), std::move(p));
  ++*at;
}

}  // namespace

void VmdDeviceComplete(VmdDevice* d) {
  for (VmdObject& o : d->objects) {
    // Reset for each object, so that every object's implied properties start at its front.
    size_t at = 0;
    Imply(&o, Implied(BACNET_PROP_OBJECT_IDENTIFIER, VmdValueForm::Single, {ObjectIdElement(o)}),
          true, &at);
    Imply(&o,
          Implied(BACNET_PROP_OBJECT_TYPE, VmdValueForm::Single,
                  {UnsignedElement(AsnEncodeEnumerated, o.type)}),
          true, &at);
  }
  // Only a device whose first object is a Device object gets the device properties.
  if (d->objects.empty() || d->objects[0].type != BACNET_OBJ_DEVICE) return;
  VmdObject& dev = d->objects[0];
  std::vector<std::vector<uint8_t>> list;
  // The list is built after the loop over all objects, and holds every object in the device's
  // order, the device object included.
  for (const VmdObject& o : d->objects)
    list.push_back(ObjectIdElement(o));
  // Device properties go at the back, so the position counter is not used.
  size_t unused = 0;
  Imply(&dev, Implied(BACNET_PROP_OBJECT_LIST, VmdValueForm::Array, std::move(list)), false,
        &unused);
  Imply(&dev,
        Implied(BACNET_PROP_VENDOR_IDENTIFIER, VmdValueForm::Single,
                {UnsignedElement(AsnEncodeUnsigned, d->vendor)}),
        false, &unused);
  Imply(&dev,
        Implied(BACNET_PROP_MAX_APDU_LENGTH_ACCEPTED, VmdValueForm::Single,
                {UnsignedElement(AsnEncodeUnsigned, d->max_apdu)}),
        false, &unused);
  Imply(&dev,
        Implied(BACNET_PROP_SEGMENTATION_SUPPORTED, VmdValueForm::Single,
                {UnsignedElement(AsnEncodeEnumerated, d->segmentation)}),
        false, &unused);
}

const VmdObject* VmdDeviceFindObject(const VmdDevice& d, uint32_t type, uint32_t instance) {
  // The wildcard instance on a Device object stands for this device's own instance.
  if (type == BACNET_OBJ_DEVICE && instance == VELMORA_WILDCARD_INSTANCE) instance = d.instance;
  for (const VmdObject& o : d.objects)
    if (o.type == type && o.instance == instance) return &o;
  return nullptr;
}

const VmdProperty* VmdObjectFindProperty(const VmdObject& o, uint32_t property) {
  for (const VmdProperty& p : o.properties)
    if (p.id == property) return &p;
  return nullptr;
}

bool VmdIsPropertyGroup(uint32_t property) {
  return property == BACNET_PROP_ALL || property == BACNET_PROP_REQUIRED ||
         property == BACNET_PROP_OPTIONAL;
}

std::vector<uint32_t> VmdObjectGroup(const VmdObject& o, uint32_t group) {
  std::vector<uint32_t> ids;
  for (const VmdProperty& p : o.properties) {
    const uint16_t code = AsnPropertyTypeCode(o.type, p.id);
    // A property the type table does not know (code 0) counts as not required, so it falls into
    // the optional group.
    const bool required = code != 0 && (code & kAsnPropOptional) == 0;
    // For ALL every id passes; for REQUIRED only the required ones; for any other group only the
    // ones that are not required.
    if (group == BACNET_PROP_ALL || required == (group == BACNET_PROP_REQUIRED))
      ids.push_back(p.id);
  }
  return ids;
}

bool VmdDeviceRead(const VmdDevice& d, uint32_t type, uint32_t instance, uint32_t property,
                   int64_t index, std::vector<uint8_t>* octets, VelmoraError* error) {
  const VmdObject* o = VmdDeviceFindObject(d, type, instance);
  const VmdProperty* p = o ? VmdObjectFindProperty(*o, property) : nullptr;
  // Checks go in order: object, property, then index. The count is only meaningful once the
  // property is found.
  const size_t count = p ? p->value.elements.size() : 0;
  if (!o) {
    *error = kVmdUnknownObject;
  } else if (!p) {
    *error = kVmdUnknownProperty;
  } else if (index < 0) {
    *octets = VmdValueOctets(p->value);
    return true;
  } else if (p->value.form != VmdValueForm::Array) {
    *error = kVmdNotAnArray;
  } else if (index == 0) {
    *octets = UnsignedElement(AsnEncodeUnsigned, uint32_t(count));
    return true;
  } else if (uint64_t(index) > count) {
    *error = kVmdInvalidArrayIndex;
  } else {
    *octets = p->value.elements[size_t(index - 1)];
    return true;
  }
  return false;
}

std::vector<uint8_t> VmdDeviceIAm(const VmdDevice& d) {
  VelmoraObjectId id{BACNET_OBJ_DEVICE, d.instance};
  std::vector<uint8_t> out = Element(AsnEncodeObjectId, &id);
  // The I-Am parameters, in order: the object identifier, max APDU, segmentation and vendor.
  for (const std::vector<uint8_t>& e : {UnsignedElement(AsnEncodeUnsigned, d.max_apdu),
                                        UnsignedElement(AsnEncodeEnumerated, d.segmentation),
                                        UnsignedElement(AsnEncodeUnsigned, d.vendor)})
    out.insert(out.end(), e.begin(), e.end());
  return out;
}

bool VmdSameAddress(const LinkAddress& a, const LinkAddress& b) {
  if (a.net_present != b.net_present || a.mac_len != b.mac_len) return false;
  if (a.net_present && a.net != b.net) return false;
  // The MAC is compared over its length, capped at LINK_MAC_MAX. Network numbers matter only when
  // both addresses carry one, since presence must already match.
  return memcmp(a.mac, b.mac, std::min<size_t>(a.mac_len, LINK_MAC_MAX)) == 0;
}

bool VmdAddressReaches(const LinkAddress& to, const VmdDevice& d) {
  // A global-network broadcast reaches every device.
  if (to.net_present && to.net == VELMORA_GLOBAL_NETWORK) return true;
  // A MAC means a unicast that reaches only that exact address.
  if (to.mac_len != 0) return VmdSameAddress(to, d.address);
  // An empty MAC is a broadcast. Without a network it reaches the devices that have none; with
  // network 5 it reaches the devices on network 5.
  return bool(to.net_present) == bool(d.address.net_present) &&
         (!to.net_present || to.net == d.address.net);
}
