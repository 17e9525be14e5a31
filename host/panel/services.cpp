// What the services do on the panel serving the call: simulator variables by token,
// named variables, key events, windows by ident, element colours, and the notes of
// what a panel host answers harmlessly.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "module_call.h"
#include "panel.h"
#include "panels/service_slots.h"
#include "served_panel.h"

namespace {

// What a string token reads: an empty text, writable storage of its own that holds
// the pointer (reset each time it is handed out: a gauge may write through it).
const char* gEmptyTextPointer = "";

void storeText(ModuleVar* var) {
    // Clearing all eight bytes first matters where a pointer has only four: the copy below would
    // otherwise leave half of the old number beside it.
    var->value = 0.0;
    gEmptyTextPointer = "";
    std::memcpy(&var->value, &gEmptyTextPointer, sizeof gEmptyTextPointer);
}

// Gives 255 as "0xFF". The longest result, "0xFFFFFFFF", takes 11 bytes with its terminator.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Key events kept for one update's trace at most; more are counted only.
constexpr size_t kMaxKeyEventsPerUpdate = 256;

}  // namespace

void Panel::note(const std::string& line) {
    // Lines are compared by their whole text, so a message repeated word for word appears once,
    // while one with another name or number in it counts as new.
    if (!noted_.insert(line).second) return;
    noteLines_.push_back(line);
    (notes_ != nullptr ? *notes_ : std::cerr) << line << "\n";
}

std::string Panel::moduleText(const char* text, const char* service) {
    if (nullish(text)) {
        note(std::string("a gauge called ") + service + " with a null name: it was taken as empty");
        return {};
    }
    // Looking one byte past the limit tells a name of exactly the limit, which is kept whole, from
    // a longer one, which is cut. No more than limit + 1 bytes of the module's memory are read,
    // even without a terminator.
    const size_t length = strnlen(text, kMaxVariableNameBytes + 1);
    if (length > kMaxVariableNameBytes) {
        note(std::string("a gauge called ") + service + " with a name longer than " +
             std::to_string(kMaxVariableNameBytes) + " bytes: it was cut there");
    }
    return std::string(text, std::min(length, kMaxVariableNameBytes));
}

void Panel::lookUp(ModuleVar* var) {
    if (nullish(var)) {
        acceptsVariable("lookup_var", var);
        return;
    }
    if (lookUpGivenToken(var)) return;
    const uint32_t token = var->token;
    // Token 0 and tokens past the list fall through to the named variables below.
    if (token != 0 && token < kTokenCount) {
        if ((tokenUse_[token] & kTokenString) != 0) {
            storeText(var);
        } else {
            var->value = tokenValues_[token];
        }
        // Only the first read of a token that is not given gets in here. The flag it raises
        // records that there is something for noteTokensNeverGiven to report.
        if ((tokenUse_[token] & (kTokenGiven | kTokenRead)) == 0) {
            tokenUse_[token] |= kTokenRead;
            tokensReadNotGiven_ = true;
        }
        return;
    }
    // No token: a variable initialize_var_by_name pointed at a named variable.
    if (const NamedVariables::Entry* e = named_.holding(var->hostVariable)) {
        var->value = readVarStorage(e->storage, e->type);
        return;
    }
    var->value = 0.0;
    if (token != 0) note("a gauge read token " + std::to_string(token) + ", which the platform's list lacks: it reads 0");
}

void Panel::noteTokensNeverGiven() {
    tokensReadNotGiven_ = false;
    std::string names;
    for (uint32_t t = 0; t < kTokenCount; ++t) {
        // Passes only tokens that were read and not yet noted: read alone goes on, read and noted
        // is skipped, as is a token never read.
        if ((tokenUse_[t] & (kTokenRead | kTokenNoted)) != kTokenRead) continue;
        // Marked before the test for given, so a token that has been given since its first read is
        // settled as well and is not looked at again.
        tokenUse_[t] |= kTokenNoted;
        if ((tokenUse_[t] & kTokenGiven) != 0) continue;
        names += (names.empty() ? "" : ", ") + std::string(kTokens[t].name);
    }
    if (!names.empty()) {
        note("the gauges read tokens that no column of the flight gives (numbers read 0, text "
             "empty): " + names);
    }
}

void Panel::initializeVar(ModuleVar* var) {
    if (!acceptsVariable("initialize_var", var)) return;
    const uint32_t token = var->token;
    if (token < kTokenCount && (tokenUse_[token] & kTokenString) != 0) {
        // The gauge gets the address of the pointer, not the text itself, which matches the
        // pointer type set beside it.
        var->hostVariable = &gEmptyTextPointer;
        var->hostVarType = kVarTypePvoid;
    } else {
        // A token past the list gets the host's own storage, so the gauge has an address it can
        // read through instead of null.
        var->hostVariable = token < kTokenCount ? &tokenValues_[token] : static_cast<void*>(unknownStorage_);
        var->hostVarType = kVarTypeFloat64;
    }
    // Comes last because it fills in the value; above, only the address and type are set.
    lookUp(var);
}

void Panel::initializeVarByName(ModuleVar* var, const char* name) {
    if (!acceptsVariable("initialize_var_by_name", var)) return;
    const std::string n = moduleText(name, "initialize_var_by_name");
    if (const NamedVariables::Entry* e = named_.find(n)) {
        var->hostVariable = e->storage;
        var->hostVarType = e->type;
        var->value = readVarStorage(e->storage, e->type);
        return;
    }
    // A name no module has registered: a zero of the host's, never a null pointer.
    std::memset(unknownStorage_, 0, sizeof unknownStorage_);
    // This storage is shared by every unknown name and a gauge may have written to it, hence the
    // clearing just before.
    var->hostVariable = unknownStorage_;
    var->hostVarType = kVarTypeFloat64;
    var->value = 0.0;
    note("initialize_var_by_name: no module had registered a variable named \"" + n +
         "\" when a gauge asked for it: it reads 0");
}

void Panel::registerVarByName(void* storage, uint32_t type, const char* name) {
    const std::string n = moduleText(name, "register_var_by_name");
    if (nullish(storage) || varTypeBytes(type) == 0) {
        // The null pointer is named first when both are wrong, so the message gives one reason.
        note("register_var_by_name: \"" + n + "\" was not registered: " +
             (nullish(storage) ? "its storage is a null pointer" : "its type " + std::to_string(type) + " has no storage"));
        return;
    }
    // Other modules' lookups read it long after this call: it must be the module's own
    // writable data, where it stays as long as the module is loaded.
    const CurrentCall& now = currentCall();
    if (now.module == nullptr || !now.module->image().holds(storage, varTypeBytes(type), kImageRead | kImageWrite)) {
        note("register_var_by_name: \"" + n + "\" was not registered: its storage lies outside the "
             "calling module's writable data");
        return;
    }
    // The same storage again (a gauge placed twice registers it from each place) is no news.
    if (const NamedVariables::Entry* e = named_.find(n); e != nullptr && (e->storage != storage || e->type != type)) {
        note("register_var_by_name: \"" + n + "\" registered again: the later storage holds");
    }
    if (!named_.registerStorage(storage, type, n, now.module)) {
        note("register_var_by_name: more than " + std::to_string(kMaxNamedVariables) +
             " names: \"" + n + "\" was not registered");
    }
}

void Panel::unregisterVarByName(const char* name) { named_.unregister(moduleText(name, "unregister_var_by_name")); }

// The calling module is passed along because the service itself has no argument to say whose names
// are meant.
void Panel::unregisterAllNamedVars() { named_.unregisterAll(currentCall().module); }

int32_t Panel::checkNamedVariable(const char* name) {
    return named_.check(moduleText(name, "check_named_variable"));
}

int32_t Panel::registerNamedVariable(const char* name) {
    const std::string n = moduleText(name, "register_named_variable");
    const int32_t id = named_.registerNumber(n);
    // The unknown id stands for a full table here, and it is also what the gauge gets back.
    if (id == kUnknownNamedVariable) {
        note("register_named_variable: more than " + std::to_string(kMaxNamedVariables) +
             " names: \"" + n + "\" was not registered");
    }
    return id;
}

double Panel::namedVariableValue(int32_t id) { return named_.value(id); }

void Panel::setNamedVariableValue(int32_t id, double value) { named_.setValue(id, value); }

const char* Panel::nameOfNamedVariable(int32_t id) { return named_.nameOf(id); }

uint32_t Panel::triggerKeyEvent(uint32_t id, uint32_t value) {
    const ServedGauge* g = callingGauge();
    // The limit holds for the list only. After 300 events in one update the list has 256 entries,
    // while the counts below have risen by 300.
    if (pendingKeyEvents_.size() < kMaxKeyEventsPerUpdate) {
        pendingKeyEvents_.push_back({id, value, g != nullptr ? g->gauge : nullptr});
    } else {
        note("a gauge triggered more than " + std::to_string(kMaxKeyEventsPerUpdate) +
             " key events in one update: the trace shows the first, the counts all");
    }
    ++keyEventCounts_[id];
    return 0;
}

void Panel::noteKeyEventCounts() {
    std::string counts;
    for (const auto& [id, count] : keyEventCounts_) {
        const char* name = keyEventName(id);
        // Builds a list such as "NAME 3, 0x1A 2": an event without a known name is shown by its id
        // in hexadecimal.
        counts += (counts.empty() ? "" : ", ") + (name != nullptr ? std::string(name) : hex(id)) +
                  " " + std::to_string(count);
    }
    if (!counts.empty()) note("key events the gauges triggered: " + counts);
}

bool Panel::windowVisible(uint32_t ident) {
    for (const PanelWindow& w : windows_) {
        if (w.ident == ident) return w.open;
    }
    note("a gauge asked after window " + std::to_string(ident) + ", which the panel lacks");
    return false;
}

bool Panel::setWindowOpen(uint32_t ident, bool open) {
    for (PanelWindow& w : windows_) {
        if (w.ident != ident) continue;
        // The flag is only ever raised here: opening a window that is already open leaves an
        // earlier change standing. Such a call still returns true, because the result says whether
        // the window exists.
        windowsChanged_ |= w.open != open;
        w.open = open;
        return true;
    }
    note(std::string("a gauge ") + (open ? "opened" : "closed") + " window " + std::to_string(ident) +
         ", which the panel lacks");
    return false;
}

bool Panel::toggleWindow(uint32_t ident) {
    for (const PanelWindow& w : windows_) {
        if (w.ident == ident) return setWindowOpen(ident, !w.open);
    }
    // No window has this ident, so this call changes nothing; it leaves the note about the missing
    // window and returns false.
    return setWindowOpen(ident, true);
}

void Panel::useColour(ElementHeader* element, int32_t override, uint32_t colour) {
    if (!acceptsElement("element_use_color", element)) return;
    if (override != 0) {
        colours_[element] = colour;
    } else {
        // Without the override the entry is removed, so elementColour answers with nothing. That
        // differs from a stored colour of 0, which is a colour like any other.
        colours_.erase(element);
    }
}

std::optional<uint32_t> Panel::elementColour(const ElementHeader* element) const {
    const auto it = colours_.find(element);
    if (it == colours_.end()) return std::nullopt;
    return it->second;
}

void Panel::answerHarmlessly(size_t slot) {
    const ServedGauge* g = callingGauge();
    const CurrentCall& now = currentCall();
    // The most exact name at hand is used: the gauge, else its module's file, else a general
    // phrase. As the line holds only the caller and the slot, repeated calls leave one note.
    const std::string who = g != nullptr ? "gauge " + std::string(g->gauge->name)
                            : now.module != nullptr ? now.module->fileName()
                                                    : std::string("a gauge");
    note(who + " called " + kServiceSlotNames[slot] +
         ", which a panel host answers harmlessly (it did nothing and answered zero)");
}
