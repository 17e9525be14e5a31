/*
 * Keeps the panel's named numbers, each held either in its entry or in memory a module registered,
 * and converts between that memory and double. Registration goes through slot, which finds or
 * appends an entry; reading and writing by id go through entry, which turns away ids out of range
 * or no longer live, and then choose hostValue or the module's storage by whether owner is null.
 * Entries are marked dead but not erased, because an id is an index into entries_.
 */
#include "named_variables.h"

#include <cstring>

namespace {

// The storage bytes of each variable type, and how a number is kept in it.
enum class Form : uint8_t { None, Unsigned, Signed, Float, Pointer };
struct TypeForm {
    uint8_t bytes;
    Form form;
};
// Indexed by type number, so the order of the rows carries the meaning.
constexpr TypeForm kTypeForms[kVarTypeCount] = {
    {0, Form::None},                                                        // none
    {1, Form::Unsigned}, {1, Form::Unsigned}, {1, Form::Signed}, {1, Form::Unsigned},
    {1, Form::Unsigned},                                                    // 1-5: 8-bit
    {2, Form::Unsigned}, {2, Form::Unsigned}, {2, Form::Unsigned}, {2, Form::Signed},
    {2, Form::Unsigned}, {2, Form::Signed}, {2, Form::Unsigned}, {2, Form::Unsigned},
    {2, Form::Unsigned}, {2, Form::Unsigned}, {2, Form::Unsigned},          // 6-16: 16-bit
    {4, Form::Unsigned}, {4, Form::Unsigned}, {4, Form::Unsigned}, {4, Form::Signed},
    {4, Form::Unsigned}, {4, Form::Signed}, {4, Form::Unsigned}, {4, Form::Unsigned},
    {4, Form::Unsigned},                                                    // 17-25: 32-bit
    {8, Form::Signed}, {8, Form::Signed}, {8, Form::Unsigned}, {8, Form::Signed},
    {8, Form::Unsigned}, {8, Form::Signed}, {8, Form::Signed},              // 26-32: 64-bit
    {8, Form::Float},                                                       // 33 FLOAT64
    {4, Form::Signed}, {4, Form::Signed}, {4, Form::Signed},                // 34-36 BOOL FLAGS ENUM
    {0, Form::None},                                                        // 37 VOID
    {sizeof(void*), Form::Pointer}, {sizeof(void*), Form::Pointer},
    {sizeof(void*), Form::Pointer}, {sizeof(void*), Form::Pointer},        // 38-41 pointers
};

// A type number out of range is treated as one without storage, so reading it gives 0 and writing
// it does nothing.
TypeForm formOf(uint32_t type) { return type < kVarTypeCount ? kTypeForms[type] : TypeForm{0, Form::None}; }

}  // namespace

uint32_t varTypeBytes(uint32_t type) { return formOf(type).bytes; }

double readVarStorage(const void* storage, uint32_t type) {
    const TypeForm f = formOf(type);
    unsigned char bytes[8] = {};
    if (f.bytes == 0 || f.form == Form::Pointer) return 0.0;
    std::memcpy(bytes, storage, f.bytes);
    if (f.form == Form::Float) {
        double d;
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }
    uint64_t u = 0;
    for (int i = f.bytes - 1; i >= 0; --i) u = u << 8 | bytes[i];  // little-endian
    if (f.form == Form::Unsigned) return static_cast<double>(u);
    // Moves the value's top bit to bit 63 so that the shift back copies it down: a signed byte
    // 0xFE is 254 in u, and shifted by 56 both ways it becomes -2.
    const unsigned shift = 64u - 8u * f.bytes;  // sign-extend
    return static_cast<double>(static_cast<int64_t>(u << shift) >> shift);
}

void writeVarStorage(void* storage, uint32_t type, double value) {
    const TypeForm f = formOf(type);
    if (f.bytes == 0 || f.form == Form::Pointer) return;
    if (f.form == Form::Float) {
        std::memcpy(storage, &value, sizeof value);
        return;
    }
    // Whole numbers, clamped to what 64 bits hold (NaN as 0); the low bytes kept.
    const double whole = value != value ? 0.0 : value < -9.2e18 ? -9.2e18 : value > 9.2e18 ? 9.2e18 : value;
    // The clamp has to come first, since converting a double beyond the range of int64_t is
    // undefined. The fraction is dropped toward zero: 3.7 is kept as 3, and -1 in an 8-bit
    // unsigned type is stored as 255.
    const auto u = static_cast<uint64_t>(static_cast<int64_t>(whole));
    unsigned char bytes[8];
    for (unsigned i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
    // The lowest byte comes first, so a narrow type wraps rather than saturates: 300 written to
    // one byte leaves 44.
    std::memcpy(storage, bytes, f.bytes);
}

NamedVariables::Entry* NamedVariables::slot(std::string_view name) {
    for (Entry& e : entries_) {
        if (e.name == name) return &e;
    }
    // Tested after the search, so a full registry still serves the names it has; dead names count
    // toward the limit too.
    if (entries_.size() >= kMaxNamedVariables) return nullptr;
    entries_.push_back({.name = std::string(name), .id = static_cast<int32_t>(entries_.size())});
    return &entries_.back();
}

int32_t NamedVariables::check(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].live && entries_[i].name == name) return static_cast<int32_t>(i);
    }
    return kUnknownNamedVariable;
}

int32_t NamedVariables::registerNumber(std::string_view name) {
    Entry* e = slot(name);
    if (e == nullptr) return kUnknownNamedVariable;
    // A dead name starts over as a host number of 0 under its old id; a live host number keeps its
    // value, and a live name that a module owns stays the module's.
    if (!e->live) {
        *e = {.name = e->name, .live = true, .id = e->id};
    }
    // Set afterwards because it points into the entry itself; holding can then find a host number
    // by its address.
    if (e->owner == nullptr) e->storage = &e->hostValue;
    return e->id;
}

bool NamedVariables::registerStorage(void* storage, uint32_t type, std::string_view name,
                                     const GaugeModule* owner) {
    Entry* e = slot(name);
    if (e == nullptr) return false;
    *e = {.name = e->name, .storage = storage, .type = type, .owner = owner, .live = true, .id = e->id};
    return true;
}

void NamedVariables::unregister(std::string_view name) {
    for (Entry& e : entries_) {
        if (e.name == name) e.live = false;
    }
}

void NamedVariables::unregisterAll(const GaugeModule* owner) {
    for (Entry& e : entries_) {
        // Host numbers have a null owner, so without the second test a null argument would drop
        // them all.
        if (e.owner == owner && owner != nullptr) e.live = false;
    }
}

const NamedVariables::Entry* NamedVariables::entry(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return nullptr;
    const Entry& e = entries_[static_cast<size_t>(id)];
    return e.live ? &e : nullptr;
}

const NamedVariables::Entry* NamedVariables::find(std::string_view name) const { return entry(check(name)); }

const NamedVariables::Entry* NamedVariables::holding(const void* storage) const {
    for (const Entry& e : entries_) {
        if (e.live && e.storage == storage) return &e;
    }
    return nullptr;
}

double NamedVariables::value(int32_t id) const {
    const Entry* e = entry(id);
    if (e == nullptr) return 0.0;
    return e->owner == nullptr ? e->hostValue : readVarStorage(e->storage, e->type);
}

void NamedVariables::setValue(int32_t id, double value) {
    const Entry* e = entry(id);
    if (e == nullptr) return;
    Entry& w = entries_[static_cast<size_t>(id)];
    if (w.owner == nullptr) {
        w.hostValue = value;
    } else {
        writeVarStorage(w.storage, w.type, value);
    }
}

const char* NamedVariables::nameOf(int32_t id) const {
    const Entry* e = entry(id);
    return e == nullptr ? "" : e->name.c_str();
}
