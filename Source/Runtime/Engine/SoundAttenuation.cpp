#include "Engine/SoundAttenuation.h"
