#include "Engine/Assets/TextureLightProfile.h"
