#pragma once
// The maker's addresses, opened by the options window's links and the tray
// menu.

inline constexpr const char* kMakerWebAddress = "http://www.velbrook.example";
inline constexpr const char* kMakerMailAddress = "quillmere@velbrook.example";
