/*
 * Prepares the parts of pages whose code must stand in classic scripts. Strings are escaped into
 * JavaScript literals, and ES modules are rewritten line by line into a function called at once
 * that returns what the module exported. The module texts and the wasm binary are read through one
 * function, which sets their size limit.
 */
#include "page_scripts.h"

#include <cstdio>
#include <vector>

#include "host/files/files.h"

namespace fs = std::filesystem;

std::string scriptString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\u003c"; break;  // no "</script>" or "<!--" inside
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + '"';
}

std::string moduleAsScript(const std::string& text, const fs::path& source) {
    std::string body;
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.starts_with("import ")) {
            throw InputError(source.string() + ": a page module imports nothing");
        }
        if (line.starts_with("export ")) {
            line.remove_prefix(7);
            std::string_view rest = line;
            // The order matters: "async function openLive(" loses "async ", then "function ", and
            // the name ends at the bracket.
            for (const std::string_view word : {"async ", "function ", "const ", "class "}) {
                if (rest.starts_with(word)) rest.remove_prefix(word.size());
            }
            const size_t nameEnd = rest.find_first_of(" (=");
            names.emplace_back(rest.substr(0, nameEnd));
        }
        body.append(line);
        body += '\n';
        start = end + 1;
    }
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    // The same list serves twice, as the names declared outside and as the object returned. The
    // module's other names stay inside the function.
    return "const { " + list + " } = (() => {\n" + body + "return { " + list + " };\n})();\n";
}

std::string pagePart(const fs::path& webDir, const char* name) {
    return readTextFile(webDir / name, "live page's part", {kMaxPagePartBytes, ""});
}

std::string liveWasm(const fs::path& webDir) {
    try {
        return pagePart(webDir, "live.wasm");
    } catch (const InputError& e) {
        throw InputError(std::string(e.what()) +
                         " (the live page's module comes from the WebAssembly build)");
    }
}

std::string liveModuleScripts(const fs::path& webDir) {
    std::string script;
    // Both results share one script's top level, so the two modules must not export the same name:
    // a second const of it is a syntax error.
    for (const char* name : {"live_module.mjs", "draw_ops_canvas.mjs"}) {
        script += moduleAsScript(pagePart(webDir, name), webDir / name);
    }
    return script;
}
