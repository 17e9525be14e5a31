// The WebAssembly build's exception runtime (host/wasm/exception_runtime.cpp), under Node:
// throws caught by their own type and by a base, passed over by clauses of other types,
// rethrown, replaced inside a handler, through frames with objects to destroy; every
// exception object destroyed once it is handled. Prints each failed case; exits 1 if any.
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

int gLive = 0;       // exception objects (and copies) alive
int gUnwound = 0;    // locals destroyed while an exception passed through their frame

// Both constructors count up and the destructor counts down, so gLive returns to zero only if each
// object made is destroyed once. Declaring the copy constructor suppresses the implicit move, so a
// move would be counted as a copy.
struct Tracked : std::runtime_error {
    explicit Tracked(const std::string& what) : std::runtime_error(what) { ++gLive; }
    Tracked(const Tracked& other) : std::runtime_error(other) { ++gLive; }
    ~Tracked() override { --gLive; }
};
struct Other : std::exception {};
struct Local {
    ~Local() { ++gUnwound; }
};

// Makes frames + 1 nested calls, each holding one Local, and throws from the innermost: 3 gives
// calls for 3, 2, 1 and 0. It never returns normally, so each Local dies by unwinding. A negative
// count would never reach the throw.
[[gnu::noinline]] void throwThrough(int frames, const std::string& what) {
    Local local;
    if (frames == 0) throw Tracked(what);
    throwThrough(frames - 1, what);
}

struct Case {
    const char* name;
    std::function<bool()> passes;
};

// Order matters: the last entry checks gLive after the others have run, so a new case that throws
// Tracked belongs before it.
const Case kCases[] = {
    {"a derived exception is caught by a base reference, the frames between unwound",
     [] {
         // Other cases also unwind through throwThrough, so the count starts afresh here.
         gUnwound = 0;
         try {
             throwThrough(3, "deep");
         } catch (const std::exception& e) {
             return std::string(e.what()) == "deep" && gUnwound == 4;
         }
         return false;
     }},
    {"a clause of another type passes it to the next try",
     [] {
         try {
             try {
                 throwThrough(0, "past");
             } catch (const Other&) {
                 return false;
             } catch (const std::logic_error&) {
                 return false;
             }
         } catch (const Tracked& e) {
             return std::string(e.what()) == "past";
         }
         return false;
     }},
    {"catch (...) and throw; hand the same object to the outer handler",
     [] {
         const void* inner = nullptr;
         try {
             try {
                 throw Tracked("again");
             } catch (const Tracked& e) {
                 // Kept as an address to compare later: a bare throw passes on the existing object
                 // rather than a copy.
                 inner = &e;
                 throw;
             }
         } catch (...) {
             try {
                 throw;
             } catch (const std::runtime_error& e) {
                 return &e == inner && std::string(e.what()) == "again";
             }
         }
         return false;
     }},
    {"a throw inside a handler replaces the exception being handled",
     [] {
         try {
             try {
                 throw Tracked("first");
             } catch (const Tracked&) {
                 // Leaving the handler this way ends the handling of "first", which is then
                 // destroyed. std::invalid_argument derives from std::logic_error, so the second
                 // outer clause takes it.
                 throw std::invalid_argument("second");
             }
         } catch (const Tracked&) {
             return false;
         } catch (const std::logic_error& e) {
             return std::string(e.what()) == "second";
         }
         return false;
     }},
    {"a fundamental type is caught as itself",
     [] {
         try {
             throw 42;
         } catch (long) {
             // Handlers match without arithmetic conversions, so an int must pass this clause by.
             return false;
         } catch (int n) {
             return n == 42;
         }
         return false;
     }},
    {"caught by value, the copy is the thrown object's",
     [] {
         try {
             throw Tracked("copied");
         } catch (Tracked e) {
             // Two are alive here, the thrown object and e. This also needs gLive to be zero on
             // entry, so an object left over from an earlier case fails it.
             return std::string(e.what()) == "copied" && gLive == 2;
         }
         return false;
     }},
    {"an exception from a call through std::function reaches the caller",
     [] {
         const std::function<void()> f = [] { throwThrough(1, "called"); };
         try {
             f();
         } catch (const Tracked& e) {
             return std::string(e.what()) == "called";
         }
         return false;
     }},
    {"every exception object handled above is destroyed", [] { return gLive == 0; }},
};

}  // namespace

int main() {
    int failed = 0;
    // Nothing here catches, so an exception that escapes a case ends the program before the
    // summary.
    for (const Case& c : kCases) {
        if (!c.passes()) {
            std::printf("failed: %s\n", c.name);
            ++failed;
        }
    }
    std::printf("%d of %zu cases passed\n", static_cast<int>(std::size(kCases)) - failed,
                std::size(kCases));
    return failed == 0 ? 0 : 1;
}
