#include "Engine/MaterialInterface.h"
