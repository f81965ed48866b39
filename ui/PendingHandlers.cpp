#include "ui/FrmQuillmere.h"

// Handlers whose subsystems are not written yet; each moves to its own folder.

