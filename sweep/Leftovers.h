#pragma once
// What a killed copy of the program left under its temporary names, taken up
// by the next sweep before it lists any screenshot.

#include <string>
#include <vector>

// What killed copies left in these folders under the program's temporary
// names: complete ones get the next shot name, incomplete ones go, and one
// whose end may never have been written (a bitmap ending in a sector of
// zeros) stays as it is, as does one that another program holds. Folders
// that do not exist are skipped.
void RecoverLeftovers(const std::vector<std::string>& folders);
