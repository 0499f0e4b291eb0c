#include "Engine/Assets/AnimationAsset.h"
