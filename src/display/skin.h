// The current skin: 1 Grunge (initial), any other value Carbon.
#pragma once

constexpr int SkinGrunge = 1;
constexpr int SkinCarbon = 2;

// Set by F1 / F2 in the viewer's button step; read by everything that differs by skin.
extern int currentSkin;

inline bool isGrunge() { return currentSkin == SkinGrunge; }
