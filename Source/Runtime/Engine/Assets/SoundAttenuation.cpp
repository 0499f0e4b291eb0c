#include "Engine/Assets/SoundAttenuation.h"
