// The scripts of the pages panelhost writes (the live panel, the flight report),
// written for a page that opens from the file system: a browser there fetches no
// .wasm and loads no module script, so the module goes in as base64 and our ES
// modules as classic scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The most a part of a page may be: live.wasm is some 2 MB, the scripts some tens
// of kilobytes, a window's background bitmap a few megabytes.
inline constexpr std::uintmax_t kMaxPagePartBytes = 64u << 20;

// Text as a JavaScript string literal that can stand inside a <script> element.
std::string scriptString(std::string_view text);

// A module's text as a classic script's: its body in a scope of its own, what it
// exports declared outside it. Our modules import nothing and export only
// declarations at the start of a line; InputError otherwise.
std::string moduleAsScript(const std::string& text, const std::filesystem::path& source);

// A file of the pages' parts in `webDir` (the web/ of the host's data folder).
std::string pagePart(const std::filesystem::path& webDir, const char* name);

// live.wasm, with a word on where it comes from when it is missing.
std::string liveWasm(const std::filesystem::path& webDir);

// The live panel's modules as classic scripts: openLive (live_module.mjs), then
// decodeBitmaps and CanvasExecutor (draw_ops_canvas.mjs).
std::string liveModuleScripts(const std::filesystem::path& webDir);
