#include "Engine/Assets/SoundConcurrency.h"
