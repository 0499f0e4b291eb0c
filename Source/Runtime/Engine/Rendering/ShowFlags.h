#pragma once

// What a view family draws, as the viewport asks for it. Only the switches the renderer honours are here.
struct FEngineShowFlags
{
	// Whether the exposure adapts to the scene's brightness; off, the frame is shown at the exposure of its bias alone.
	bool EyeAdaptation = true;

	bool operator==(const FEngineShowFlags& Other) const = default;
};
