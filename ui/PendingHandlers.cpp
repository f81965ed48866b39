#include "ui/FrmQuillmere.h"

// Handlers whose subsystems are not written yet; each moves to its own folder.

void TFrmQuillmere::FormCreate(TObject*) {}
void TFrmQuillmere::FormClose(TObject*, TCloseAction&) {}
void TFrmQuillmere::FormDestroy(TObject*) {}
void TFrmQuillmere::TimerTimer(TObject*) {}
void TFrmQuillmere::LoadSettings() {}
void TFrmQuillmere::SaveSettings() {}
void TFrmQuillmere::TrayIconMessage(TMessage&) {}
void TFrmQuillmere::ShowOptions1Click(TObject*) {}
void TFrmQuillmere::VisitVelbrook1Click(TObject*) {}
void TFrmQuillmere::Exit1Click(TObject*) {}
