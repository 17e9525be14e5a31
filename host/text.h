// Small pieces of the messages a person reads.
#pragma once

#include <string>
#include <string_view>

// "1 update", "2 updates".
inline std::string counted(long long n, std::string_view singular) {
    return std::to_string(n) + " " + std::string(singular) + (n == 1 ? "" : "s");
}
