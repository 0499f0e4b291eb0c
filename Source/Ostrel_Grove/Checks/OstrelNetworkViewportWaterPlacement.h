#pragma once

// The gameplay water capture's viewpoint on the server: where the second probe survivor is asked to stand and how far
// the game's own standing search may move it from there. The placement itself runs in the server's step machine (FNetworkViewportServerCommand::UpdateWaterPlacement).

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

namespace OstrelNetworkViewportWaterPlacement
{
// The viewpoint without NetworkWaterViewX= and NetworkWaterViewY=.
inline constexpr double DefaultViewX = -274500.0;
inline constexpr double DefaultViewY = 352860.0;
// A coordinate further out than this is no fixture's.
inline constexpr double MaxCoordinateMagnitude = 10000000.0;
// How far (horizontally) the standing place may lie from the requested point, before and after the teleport.
inline constexpr double MaxStandingOffset = 250.0;
// The requested point's height over the layer floor, above the capsule's half height.
inline constexpr double RequestedHeightClearance = 2.15;
// The water surface the clients see lies this far over the theme's water height.
inline constexpr double SurfaceOffset = 1.5;
// At most the 3 x 3 block around the requested cell is built for it.
inline constexpr int32 PreloadCellCap = 9;

// The viewpoint the command line asks for, and the arrival yaw when NetworkWaterArrivalYaw= is given.
struct FWaterViewRequest
{
	double X = DefaultViewX;
	double Y = DefaultViewY;
	bool bExplicitYaw = false;
	double Yaw = 0.0;
};

// Reads the three switches. Empty when the request can be placed; otherwise the text that refuses it: a coordinate
// that is not a finite number of at most 10,000,000 in magnitude, or a yaw that is not a finite number from -180 to
// 180, both included.
FString ParseWaterViewRequest(const TCHAR* CommandLine, FWaterViewRequest& OutRequest);

// The location lies within 250 cm of the requested point, heights aside.
bool IsNearRequestedView(const FVector& Requested, const FVector& Location);
} // namespace OstrelNetworkViewportWaterPlacement
