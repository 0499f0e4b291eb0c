#include "Engine/Assets/MaterialInterface.h"
