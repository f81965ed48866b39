#pragma once
// The small file systems that small-disks.sh mounts before this suite (a
// ctest fixture), as Wine paths. A field is empty when the disks could not be
// made; skipped then says why.

#include <string>

struct SmallDisks {
    std::string readOnly;  // an empty file system mounted read-only
    std::string full;      // an empty 1 MiB file system, for the tests to fill
    std::string program;   // read-only, holding Quillmere.exe and its quillmere.ini
    std::string skipped;
};

SmallDisks ReadSmallDisks();
