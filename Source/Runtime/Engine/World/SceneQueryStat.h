#pragma once

#include "Core/Name.h"

// Names a scene query for its trace tag: SCENE_QUERY_STAT(FindFloor) gives the name "FindFloor".
#define SCENE_QUERY_STAT(Name) FName(TEXT(#Name))
#define SCENE_QUERY_STAT_NAME_ONLY(Name) FName(TEXT(#Name))
