#include "Engine/Assets/TextureCube.h"
