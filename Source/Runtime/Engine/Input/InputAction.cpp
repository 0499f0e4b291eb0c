#include "Engine/Input/InputAction.h"
