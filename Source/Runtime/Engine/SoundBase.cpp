#include "Engine/SoundBase.h"
