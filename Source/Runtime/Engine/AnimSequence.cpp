#include "Engine/AnimSequence.h"
