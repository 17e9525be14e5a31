// Feeds the flight reader any text. It returns a flight or throws InputError naming
// the place in a short, printable message; it never crashes, and no other exception
// leaves it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/flight/flight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Flight flight = parseFlight(text, "f.csv");
        int line = 1;
        for (const FlightRow& row : flight.rows) {
            if (row.line <= line) {
                std::fprintf(stderr, "rows out of order: line %d after %d\n", row.line, line);
                std::abort();
            }
            line = row.line;
        }
    } catch (const InputError& e) {
        // The message names the place and shows the input in printable characters.
        const std::string message = e.what();
        if (message.rfind("f.csv:", 0) != 0) {
            std::fprintf(stderr, "error without its place: %s\n", e.what());
            std::abort();
        }
        for (const char c : message) {
            if (c < 0x20 || c > 0x7e || message.size() > 512) {
                std::fprintf(stderr, "message not shown plainly: %s\n", e.what());
                std::abort();
            }
        }
    }
    return 0;
}
