// The C++ exception runtime for WebAssembly's exception handling. Debian's wasm32 libc++abi is
// built without exceptions and ships no unwinder, so the host's throws and catches are served
// here: the thrown object's header, the catch stack, and the personality that reads the
// compiler's table of what each catch clause catches. The wasm engine itself does the unwinding
// (its throw, catch and rethrow instructions); nothing here walks a stack.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace __cxxabiv1 {
// The layout of libc++abi's type_info classes: can_catch is the fifth virtual slot, after the
// two destructors and two placeholders; a catch clause's type decides whether it takes the
// thrown type, adjusting the object's address to the caught base.
class __shim_type_info : public std::type_info {
public:
    ~__shim_type_info() override;
    virtual void noop1() const;
    virtual void noop2() const;
    virtual bool can_catch(const __shim_type_info* thrownType, void*& adjustedPtr) const = 0;
};
}  // namespace __cxxabiv1

namespace {

using __cxxabiv1::__shim_type_info;

struct UnwindException {
    std::uint64_t exceptionClass;
    void (*cleanup)(int, UnwindException*);
    std::uintptr_t private1;
    std::uintptr_t private2;
};

// On wasm, destructors return `this`; the type must match for the indirect call.
using Destructor = void* (*)(void*);

struct ExceptionHeader {
    const std::type_info* type;
    Destructor destructor;
    void* adjusted;  // the object as the matching catch clause takes it
    int handlers;    // catch clauses holding it; negative once rethrown
    ExceptionHeader* nextCaught;
    UnwindException unwind;
};

// The thrown object follows its header, aligned as malloc aligns.
constexpr std::size_t kHeaderSize =
    (sizeof(ExceptionHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
    alignof(std::max_align_t);

constexpr std::uint64_t kOurClass = 0x434C4E47432B2B00ULL;  // "CLNGC++\0"

ExceptionHeader* caughtStack = nullptr;

ExceptionHeader* headerOfObject(void* object) {
    return reinterpret_cast<ExceptionHeader*>(static_cast<char*>(object) - kHeaderSize);
}
void* objectOfHeader(ExceptionHeader* header) {
    return reinterpret_cast<char*>(header) + kHeaderSize;
}
ExceptionHeader* headerOfUnwind(void* unwind) {
    return reinterpret_cast<ExceptionHeader*>(static_cast<char*>(unwind) -
                                              offsetof(ExceptionHeader, unwind));
}

[[noreturn]] void raise(ExceptionHeader* header) {
    __builtin_wasm_throw(0, &header->unwind);
}

void destroy(ExceptionHeader* header) {
    if (header->destructor != nullptr) header->destructor(objectOfHeader(header));
    std::free(header);
}

// The exception table (LSDA) as LLVM writes it for wasm: the usual header, then one call-site
// entry per landing pad, in landing pad order, each (landing pad, action) as ULEB128.
// An LEB128 number's bits, and how many of them it gave; its last byte is `last`.
std::uintptr_t readLeb(const std::uint8_t*& p, unsigned& shift, std::uint8_t& last) {
    std::uintptr_t result = 0;
    shift = 0;
    do {
        last = *p++;
        result |= static_cast<std::uintptr_t>(last & 0x7f) << shift;
        shift += 7;
    } while ((last & 0x80) != 0);
    return result;
}

std::uintptr_t readUleb(const std::uint8_t*& p) {
    unsigned shift = 0;
    std::uint8_t last = 0;
    return readLeb(p, shift, last);
}

std::intptr_t readSleb(const std::uint8_t*& p) {
    unsigned shift = 0;
    std::uint8_t last = 0;
    std::uintptr_t result = readLeb(p, shift, last);
    if (shift < 8 * sizeof(result) && (last & 0x40) != 0) result |= ~std::uintptr_t{0} << shift;
    return static_cast<std::intptr_t>(result);
}

constexpr std::uint8_t kOmit = 0xff;

std::size_t encodedSize(std::uint8_t encoding) {
    switch (encoding & 0x0f) {
        case 0x00: return sizeof(std::uintptr_t);  // absolute pointer
        case 0x02: case 0x0a: return 2;
        case 0x03: case 0x0b: return 4;
        case 0x04: case 0x0c: return 8;
        default: std::abort();  // LEB128 type entries cannot be indexed
    }
}

std::uintptr_t readEncoded(const std::uint8_t*& p, std::uint8_t encoding) {
    std::uintptr_t value = 0;
    switch (encoding & 0x0f) {
        case 0x01: return readUleb(p);
        case 0x09: return static_cast<std::uintptr_t>(readSleb(p));
        default: {
            const std::size_t size = encodedSize(encoding);
            std::uint64_t wide = 0;
            std::memcpy(&wide, p, size);  // little-endian
            p += size;
            value = static_cast<std::uintptr_t>(wide);
        }
    }
    return value;
}

}  // namespace

// What the compiler's landing pads fill in and read back: which landing pad caught, its
// function's table, and the selector of the clause that matched.
struct LandingPadContext {
    std::uintptr_t lpadIndex;
    std::uintptr_t lsda;
    std::uintptr_t selector;
};
extern "C" thread_local LandingPadContext __wasm_lpad_context;
thread_local LandingPadContext __wasm_lpad_context{};

extern "C" {

void* __cxa_allocate_exception(std::size_t size) noexcept {
    void* block = std::calloc(1, kHeaderSize + size);
    if (block == nullptr) std::terminate();
    return objectOfHeader(static_cast<ExceptionHeader*>(block));
}

void __cxa_free_exception(void* object) noexcept {
    std::free(headerOfObject(object));
}

[[noreturn]] void __cxa_throw(void* object, std::type_info* type, Destructor destructor) {
    ExceptionHeader* header = headerOfObject(object);
    header->type = type;
    header->destructor = destructor;
    header->adjusted = object;
    header->unwind.exceptionClass = kOurClass;
    raise(header);
}

void* __cxa_get_exception_ptr(void* unwind) noexcept {
    return headerOfUnwind(unwind)->adjusted;
}

void* __cxa_begin_catch(void* unwind) noexcept {
    ExceptionHeader* header = headerOfUnwind(unwind);
    header->handlers = (header->handlers < 0 ? -header->handlers : header->handlers) + 1;
    if (header != caughtStack) {
        header->nextCaught = caughtStack;
        caughtStack = header;
    }
    return header->adjusted;
}

void __cxa_end_catch() {
    ExceptionHeader* header = caughtStack;
    if (header == nullptr) return;
    if (header->handlers < 0) {  // rethrown: the next catch owns it
        if (++header->handlers == 0) caughtStack = header->nextCaught;
    } else if (--header->handlers == 0) {
        caughtStack = header->nextCaught;
        destroy(header);
    }
}

[[noreturn]] void __cxa_rethrow() {
    ExceptionHeader* header = caughtStack;
    if (header == nullptr) std::terminate();
    header->handlers = -header->handlers;
    raise(header);
}

// Called by a catch landing pad before it compares selectors: finds the first clause of the
// pad's action chain that takes the thrown type. Selector 0 lets the pad rethrow.
int _Unwind_CallPersonality(void* unwind) {
    LandingPadContext& context = __wasm_lpad_context;
    context.selector = 0;
    ExceptionHeader* header = headerOfUnwind(unwind);
    if (header->unwind.exceptionClass != kOurClass || context.lsda == 0) return 8;

    const auto* p = reinterpret_cast<const std::uint8_t*>(context.lsda);
    const std::uint8_t lpStartEncoding = *p++;
    if (lpStartEncoding != kOmit) readEncoded(p, lpStartEncoding);
    const std::uint8_t typeEncoding = *p++;
    const std::uint8_t* typeTable = nullptr;
    if (typeEncoding != kOmit) {
        const std::uintptr_t offset = readUleb(p);
        typeTable = p + offset;
    }
    ++p;  // call-site encoding: ULEB128 on wasm
    const std::uintptr_t callSiteLength = readUleb(p);
    const std::uint8_t* actionTable = p + callSiteLength;
    std::uintptr_t action = 0;
    for (std::uintptr_t i = 0; i <= context.lpadIndex; ++i) {
        if (p >= actionTable) return 8;
        readUleb(p);
        action = readUleb(p);
    }
    if (action == 0) return 8;  // cleanup only

    const auto* thrownType = static_cast<const __shim_type_info*>(header->type);
    const std::uint8_t* record = actionTable + (action - 1);
    for (;;) {
        const std::intptr_t typeIndex = readSleb(record);
        const std::uint8_t* displacementAt = record;
        const std::intptr_t displacement = readSleb(record);
        if (typeIndex > 0 && typeTable != nullptr) {
            const std::uint8_t* entry =
                typeTable - static_cast<std::size_t>(typeIndex) * encodedSize(typeEncoding);
            const auto* catchType =
                reinterpret_cast<const __shim_type_info*>(readEncoded(entry, typeEncoding));
            void* adjusted = objectOfHeader(header);
            if (catchType == nullptr || catchType->can_catch(thrownType, adjusted)) {
                header->adjusted = adjusted;
                context.selector = static_cast<std::uintptr_t>(typeIndex);
                return 6;  // handler found
            }
        }
        if (displacement == 0) return 8;
        record = displacementAt + displacement;
    }
}

}  // extern "C"
