// The registry of named variables: storage of every variable type read and written as
// a number, ids that stay with their names, and what it answers for names none gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "host/panel/named_variables.h"

namespace {

TEST(NamedVariableStorage, EachTypeIsReadAndWrittenInItsOwnSizeAndSign) {
    struct Case {
        uint32_t type;
        double written;
        double readBack;  // what the storage then holds, as a number
        uint32_t bytes;
    } cases[] = {
        {3, -1, -1, 1},             // SINT8
        {2, 300, 44, 1},            // UINT8: the low byte kept
        {9, -2, -2, 2},             // SINT16
        {8, 65535, 65535, 2},       // UINT16
        {20, -123456, -123456, 4},  // SINT32
        {19, 4e9, 4e9, 4},          // UINT32
        {34, 1, 1, 4},              // BOOL
        {31, -5e15, -5e15, 8},      // SINT64
        {33, 0.1, 0.1, 8},          // FLOAT64, exactly
        {19, -1, 4294967295.0, 4},  // a negative number into an unsigned type wraps as C does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        unsigned char storage[16];
        std::memset(storage, 0xAB, sizeof storage);
        EXPECT_EQ(varTypeBytes(c.type), c.bytes);
        writeVarStorage(storage, c.type, c.written);
        EXPECT_EQ(readVarStorage(storage, c.type), c.readBack);
        EXPECT_EQ(storage[c.bytes], 0xAB) << "nothing written past its size";
    }
}

TEST(NamedVariableStorage, TypesWithoutANumberReadZeroAndAreNotWritten) {
    for (const uint32_t type : {0u, 37u, 38u, 41u, 42u, 1000u}) {
        unsigned char storage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        writeVarStorage(storage, type, 99);
        EXPECT_EQ(readVarStorage(storage, type), 0.0) << type;
        EXPECT_EQ(storage[0], 1) << type;
    }
    EXPECT_EQ(varTypeBytes(0), 0u);
    EXPECT_EQ(varTypeBytes(37), 0u);
    EXPECT_EQ(varTypeBytes(kVarTypeCount), 0u);
}

TEST(NamedVariables, ANameKeepsItsIdThroughUnregisteringAndRegisteringAgain) {
    NamedVariables vars;
    EXPECT_EQ(vars.check("a"), kUnknownNamedVariable);
    const int32_t a = vars.registerNumber("a");
    const int32_t b = vars.registerNumber("b");
    EXPECT_NE(a, b);
    EXPECT_EQ(vars.registerNumber("a"), a) << "a known name: its id";
    vars.setValue(a, 2.5);
    EXPECT_EQ(vars.value(a), 2.5);
    vars.unregister("a");
    EXPECT_EQ(vars.check("a"), kUnknownNamedVariable);
    EXPECT_EQ(vars.value(a), 0.0);
    EXPECT_STREQ(vars.nameOf(a), "");
    EXPECT_EQ(vars.registerNumber("a"), a);
    EXPECT_EQ(vars.value(a), 0.0) << "registered anew";
    EXPECT_STREQ(vars.nameOf(-7), "");
    EXPECT_STREQ(vars.nameOf(b), "b");
}

TEST(NamedVariables, AModulesStorageIsReadThroughItsTypeAndItsOwnerUnregistersIt) {
    NamedVariables vars;
    int16_t owned = -300;
    const auto* owner = reinterpret_cast<const GaugeModule*>(&vars);  // any module's address
    ASSERT_TRUE(vars.registerStorage(&owned, 9, "owned", owner));
    const int32_t id = vars.check("owned");
    EXPECT_EQ(vars.value(id), -300.0);
    vars.setValue(id, 12);
    EXPECT_EQ(owned, 12);
    EXPECT_EQ(vars.holding(&owned), vars.entry(id));
    vars.unregisterAll(nullptr);
    EXPECT_NE(vars.find("owned"), nullptr) << "the host's own unregisters none";
    vars.unregisterAll(owner);
    EXPECT_EQ(vars.find("owned"), nullptr);
    EXPECT_EQ(vars.holding(&owned), nullptr);
}

TEST(NamedVariables, TheRegistryHoldsAtMostItsLimitOfNames) {
    NamedVariables vars;
    for (size_t i = 0; i < kMaxNamedVariables; ++i) ASSERT_NE(vars.registerNumber("v" + std::to_string(i)), -1);
    EXPECT_EQ(vars.registerNumber("one too many"), kUnknownNamedVariable);
    EXPECT_EQ(vars.registerNumber("v7"), 7) << "a known name still answers";
}

}  // namespace
