// The current skin: 1 Grunge (initial), any other value Carbon.
#pragma once

#include "display/skins.h"

// skinState.currentSkin is set by F1 / F2 in the viewer's button step and read by everything that
// differs by skin.
inline bool isGrunge() { return skinState.currentSkin == SkinGrunge; }
