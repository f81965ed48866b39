#include "ui/FrmQuillmere.h"

// Handlers whose subsystems are not written yet; each moves to its own folder.

void TFrmQuillmere::FormDestroy(TObject*) {}
void TFrmQuillmere::TimerTimer(TObject*) {}
void TFrmQuillmere::LoadSettings() {}
void TFrmQuillmere::SaveSettings() {}
