// Bitmap resource ids of the gauge faces.
#pragma once

#include <cstdint>

inline constexpr uint32_t kBitmapDmkFace = 0x1000;
inline constexpr uint32_t kBitmapDgmkFace = 0x1010;
inline constexpr uint32_t kBitmapCourseCard = 0x1020;  // its mask is the next id
inline constexpr uint32_t kBitmapCourseCardMask = 0x1021;
inline constexpr uint32_t kBitmapNeedle = 0x1030;
inline constexpr uint32_t kBitmapIndex = 0x1040;
inline constexpr uint32_t kBitmapReadoutBackground = 0x1050;
inline constexpr uint32_t kBitmapSyncKey = 0x1060;
inline constexpr uint32_t kBitmapLampUnlit = 0x1065;
inline constexpr uint32_t kBitmapLampLit = 0x1070;
