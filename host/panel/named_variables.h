// The panel's named variables: one registry shared by every module of the panel, as
// the panel system keeps one. A module registers storage of its own under a name
// (register_var_by_name) or asks the host for a number of its own by name
// (register_named_variable); any module then finds either by name or by id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <deque>

class GaugeModule;

// The variable types of a module variable's storage, as the panel system numbers them.
inline constexpr uint32_t kVarTypeNone = 0;
inline constexpr uint32_t kVarTypeFloat64 = 33;
inline constexpr uint32_t kVarTypePvoid = 38;
inline constexpr uint32_t kVarTypeCount = 42;
// The bytes of storage of a type; 0 for a type that has none (none, void, the count).
uint32_t varTypeBytes(uint32_t type);
// The storage's value as a number (pointer types read 0), and a number written back.
double readVarStorage(const void* storage, uint32_t type);
void writeVarStorage(void* storage, uint32_t type, double value);

// What the registry answers for a name it does not know.
inline constexpr int32_t kUnknownNamedVariable = -1;
// Names are cut at this length; the registry holds this many names at most.
inline constexpr size_t kMaxVariableNameBytes = 255;
inline constexpr size_t kMaxNamedVariables = 4096;

class NamedVariables {
public:
    struct Entry {
        std::string name;
        void* storage = nullptr;  // the module's, or `hostValue`
        uint32_t type = kVarTypeFloat64;
        const GaugeModule* owner = nullptr;  // null: the host's own number
        double hostValue = 0.0;
        bool live = false;
        int32_t id = 0;
    };

    // The id of a registered name, or kUnknownNamedVariable.
    int32_t check(std::string_view name) const;
    // A number of the host's own under the name: the id it already has when the name
    // is registered, a new one otherwise; kUnknownNamedVariable when the registry is full.
    int32_t registerNumber(std::string_view name);
    // The module's storage under the name; a second registration of a name replaces
    // the first. False when the registry is full.
    bool registerStorage(void* storage, uint32_t type, std::string_view name, const GaugeModule* owner);
    void unregister(std::string_view name);
    // Every name that module registered.
    void unregisterAll(const GaugeModule* owner);

    // The entry of a live id or name, or null.
    const Entry* entry(int32_t id) const;
    const Entry* find(std::string_view name) const;
    // The live entry whose storage that is, or null.
    const Entry* holding(const void* storage) const;

    double value(int32_t id) const;
    void setValue(int32_t id, double value);
    // The name of a live id; an empty string for any other.
    const char* nameOf(int32_t id) const;

private:
    Entry* slot(std::string_view name);  // live or not; made when new, null when full
    // An id is its place; a name keeps its id once given. A deque: what a module was
    // handed of an entry stays where it is as others are added.
    std::deque<Entry> entries_;
};
