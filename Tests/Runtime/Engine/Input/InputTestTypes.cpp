#include "Input/InputTestTypes.h"
