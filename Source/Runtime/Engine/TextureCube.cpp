#include "Engine/TextureCube.h"
