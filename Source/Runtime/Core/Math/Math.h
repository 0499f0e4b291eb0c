#pragma once

// Every math type of the runtime, for code that uses several of them (the engine's core header includes them all).
#include "Core/Math/Box.h"
#include "Core/Math/BoxSphereBounds.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Math/RandomStream.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Vector2D.h"
#include "Core/Math/Vector4.h"
