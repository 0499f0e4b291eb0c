#include "Engine/Assets/Texture2D.h"
