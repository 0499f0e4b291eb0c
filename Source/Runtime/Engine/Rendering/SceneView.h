#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/PostProcessSettings.h"
#include "Engine/Rendering/ShowFlags.h"

#include <cstdint>

class AActor;
class APlayerController;
class UWorld;

// How the edges of a frame are smoothed (the values of r.AntiAliasingMethod).
enum EAntiAliasingMethod : uint8_t
{
	AAM_None,
	AAM_FXAA,
	AAM_TemporalAA,
	AAM_MSAA,
	AAM_TSR,
};

// What the views of one frame share: the show flags and the times they are drawn at.
struct FSceneViewFamily
{
	FEngineShowFlags EngineShowFlags;
	float CurrentWorldTime = 0.0f;
	float CurrentRealTime = 0.0f;

	// A family drawn at the world's current times (none: 0) with the show flags.
	static FSceneViewFamily ForWorld(const UWorld* World, const FEngineShowFlags& ShowFlags);
};

// Where a frame is seen from and how big it is, and how it is finished. FOVDegrees is the horizontal field of view,
// as the engine's cameras give it. The camera's own post-process settings are laid over the world's volumes with
// their weight; SetupFinalPostProcess turns both into the settings the frame is finished with, so that whoever reads
// a view (the renderer, a check) reads the same values.
struct FSceneView
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	float FOVDegrees = 90.0f;
	FIntPoint Size = FIntPoint(1920, 1080);
	float TimeSeconds = 0.0f;
	FPostProcessSettings CameraPostProcess;
	float CameraPostProcessWeight = 0.0f;
	// The camera's fade over the world (not over the widgets): 0 none, 1 the fade colour alone.
	FLinearColor FadeColor = FLinearColor::Black;
	float FadeAmount = 0.0f;
	// Whose eyes these are (the player's view target): its owner-only parts show, its owner-hidden ones do not.
	const AActor* ViewActor = nullptr;
	// The family's show flags, as this view was set up with them.
	FEngineShowFlags EngineShowFlags;

	// Set by SetupFinalPostProcess.
	FPostProcessSettings FinalPostProcessSettings;
	EAntiAliasingMethod AntiAliasingMethod = AAM_FXAA;

	// The view of a player controller's camera (its camera manager and the view target's camera component; without a
	// camera manager, the controller's view point), sized Size, at the family's times and with its show flags, its
	// final post-process settings set up in the controller's world.
	static FSceneView ForPlayerController(const APlayerController& Controller, const FSceneViewFamily& Family, const FIntPoint& Size);

	// The world's enabled post-process components blended at ViewLocation, by ascending priority: unbound ones with
	// their weight, bound ones faded out over their blend radius around their owner's shape.
	static FPostProcessSettings BlendWorldPostProcess(const UWorld* World, const FVector& ViewLocation);

	// The final settings: the world's volumes at this view's location, then the camera's settings with their weight;
	// and the anti-aliasing method that r.AntiAliasingMethod names.
	void SetupFinalPostProcess(const UWorld* World);
};
