/*
 * Finds tokens and key events by binary search, names through a sorted index of token numbers and
 * key events directly by id; a miss gives nullopt or null.
 */
#include "platform_tables.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The tokens in name order, made once: a flight's header looks each column up.
const std::array<uint32_t, kTokenCount>& tokensByName() {
    static const std::array<uint32_t, kTokenCount> order = [] {
        std::array<uint32_t, kTokenCount> o{};
        for (uint32_t i = 0; i < kTokenCount; ++i) o[i] = i;
        std::sort(o.begin(), o.end(), [](uint32_t a, uint32_t b) {
            // Views compare the text, where bare pointers would compare addresses; tokenByName
            // must search by this same order.
            return std::string_view(kTokens[a].name) < std::string_view(kTokens[b].name);
        });
        return o;
    }();
    return order;
}

}  // namespace

std::optional<uint32_t> tokenByName(std::string_view name) {
    const auto& order = tokensByName();
    const auto it = std::lower_bound(order.begin(), order.end(), name,
                                     [](uint32_t t, std::string_view n) { return kTokens[t].name < n; });
    // lower_bound stops at the first name not less than the one sought, so an absent name lands on
    // its successor or the end.
    if (it == order.end() || kTokens[*it].name != name) return std::nullopt;
    return *it;
}

const char* tokenName(uint32_t token) { return token < kTokenCount ? kTokens[token].name : nullptr; }

const char* keyEventName(uint32_t id) {
    // Relies on kKeyEvents ascending by id; an entry out of order could be missed.
    const auto it = std::lower_bound(std::begin(kKeyEvents), std::end(kKeyEvents), id,
                                     [](const KeyEventEntry& e, uint32_t i) { return e.id < i; });
    return it != std::end(kKeyEvents) && it->id == id ? it->name : nullptr;
}
