// The current skin value.
#include "display/skin.h"

int currentSkin = SkinGrunge;
