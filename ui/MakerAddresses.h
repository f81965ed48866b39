#pragma once
// The maker's addresses, opened by the options window's links and the tray
// menu. A build may be given its web page (QUILLMERE_WEB_ADDRESS, which the
// release sets to the project's page); one given none keeps a reserved name
// that leads nowhere.

#ifdef QUILLMERE_WEB_ADDRESS
inline constexpr const char* kMakerWebAddress = QUILLMERE_WEB_ADDRESS;
#else
inline constexpr const char* kMakerWebAddress = "http://www.velbrook.example";
#endif
inline constexpr const char* kMakerMailAddress = "quillmere@velbrook.example";
