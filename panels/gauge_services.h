// The ids of the services the panel system sends a gauge's callback.
#pragma once

#include <cstdint>

// The services the panel system sends a gauge's callback, in pairs around its own
// work on the gauge: query, install (extra data: the resource handle), initialize,
// update, generate (extra: the phase), draw, kill.
inline constexpr int32_t kServicePreQuery = 0;
inline constexpr int32_t kServicePostQuery = 1;
inline constexpr int32_t kServicePreInstall = 2;
inline constexpr int32_t kServicePostInstall = 3;
inline constexpr int32_t kServicePreInitialize = 4;
inline constexpr int32_t kServicePostInitialize = 5;
inline constexpr int32_t kServicePreUpdate = 6;
inline constexpr int32_t kServicePostUpdate = 7;
inline constexpr int32_t kServicePreGenerate = 8;
inline constexpr int32_t kServicePostGenerate = 9;
inline constexpr int32_t kServicePreDraw = 10;
inline constexpr int32_t kServicePostDraw = 11;
// The gauge is about to be killed: its panel is closing.
inline constexpr int32_t kServicePreKill = 12;
inline constexpr int32_t kServicePostKill = 13;
// The gauge is connected to its panel window (extra: the window); a host may send it
// again when it reconnects a window.
inline constexpr int32_t kServiceConnectToWindow = 14;
// The gauge's window is disconnected: hidden, or the panel is closing.
inline constexpr int32_t kServiceDisconnect = 15;
inline constexpr int32_t kServicePanelOpen = 16;
inline constexpr int32_t kServicePanelClose = 17;
