#include "Engine/Assets/Skeleton.h"
