#include "Engine/Assets/AnimSequence.h"
