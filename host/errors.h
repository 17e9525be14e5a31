// The host's two kinds of failure, shared by every layer: bad input a person gave
// it, and a gauge module it cannot serve. Each command reports either as an error
// with a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

// Bad input, with the place it was found ("FILE:LINE:COLUMN: what").
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A module that cannot be loaded or served: not a gauge module, an export or a
// gauge missing, a bitmap missing or malformed.
struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE:LINE:COLUMN: message"
inline InputError inputError(const std::string& source, int line, int column,
                             const std::string& what) {
    return InputError(source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      what);
}
