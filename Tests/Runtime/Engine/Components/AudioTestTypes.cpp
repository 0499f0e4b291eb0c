#include "Runtime/Engine/Components/AudioTestTypes.h"
