#pragma once

#include "Core/CoreTypes.h"

// A 2D texture of one mip level with its storage made, sampled with Filter (GL_LINEAR or GL_NEAREST) and clamped at
// its edges, left bound to GL_TEXTURE_2D for its owner's further settings; the owner deletes it.
uint32 MakeClampedTexture2D(uint32 Format, int32 Width, int32 Height, int32 Filter);
