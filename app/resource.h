#pragma once
// Resource ids shared by Quillmere.rc and the code that loads the pictures.

#define IDI_MAINICON 1
#define IDI_ICON_ENABLED 101
#define IDI_ICON_CONVERTING 102
#define IDI_ICON_DISABLED 103
