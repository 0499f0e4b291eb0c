#include "Engine/AnimationAsset.h"
