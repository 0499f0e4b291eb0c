#include "Engine/Assets/SoundBase.h"
