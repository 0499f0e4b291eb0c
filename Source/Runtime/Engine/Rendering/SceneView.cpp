/*
 * Turns a player controller's camera into a filled-in view and works out the post-process settings
 * its frame is finished with. ForPlayerController copies the family's time and flags, then the
 * camera's pose, fade and lens, and ends with SetupFinalPostProcess, which blends the world's
 * volumes at the view's location and lays the camera's settings on top. Location and the camera
 * settings must be in place before that last step, and changing them afterwards needs another
 * call.
 */
#include "Engine/Rendering/SceneView.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/Casts.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <algorithm>

namespace
{
EAntiAliasingMethod ReadAntiAliasingMethod()
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.AntiAliasingMethod"));
	const int32 Method = Variable ? Variable->GetInt() : static_cast<int32>(AAM_FXAA);
	// Clamping keeps an out-of-range setting a valid enumerator: 7 becomes AAM_TSR, -1 becomes
	// AAM_None.
	return static_cast<EAntiAliasingMethod>(FMath::Clamp(Method, static_cast<int32>(AAM_None), static_cast<int32>(AAM_TSR)));
}
} // namespace

FSceneViewFamily FSceneViewFamily::ForWorld(const UWorld* World, const FEngineShowFlags& ShowFlags)
{
	FSceneViewFamily Family;
	Family.EngineShowFlags = ShowFlags;
	if (World)
	{
		Family.CurrentWorldTime = static_cast<float>(World->GetTimeSeconds());
		Family.CurrentRealTime = static_cast<float>(World->GetRealTimeSeconds());
	}
	return Family;
}

FSceneView FSceneView::ForPlayerController(const APlayerController& Controller, const FSceneViewFamily& Family, const FIntPoint& Size)
{
	FSceneView View;
	View.Size = Size;
	View.TimeSeconds = Family.CurrentWorldTime;
	View.EngineShowFlags = Family.EngineShowFlags;
	View.ViewActor = Controller.GetViewTarget();
	if (const APlayerCameraManager* Camera = Controller.PlayerCameraManager)
	{
		View.Location = Camera->GetCameraLocation();
		View.Rotation = Camera->GetCameraRotation();
		View.FOVDegrees = Camera->GetFOVAngle();
		if (Camera->bEnableFading)
		{
			View.FadeColor = Camera->FadeColor;
			View.FadeAmount = FMath::Clamp(Camera->FadeAmount, 0.0f, 1.0f);
		}
		if (const AActor* Target = Camera->GetViewTarget())
		{
			if (const UCameraComponent* Lens = Target->FindComponentByClass<UCameraComponent>())
			{
				// The component's angle replaces the one read from the manager above; a target
				// without a camera component keeps the manager's angle and a post-process weight
				// of 0.
				View.FOVDegrees = Lens->FieldOfView;
				View.CameraPostProcess = Lens->PostProcessSettings;
				View.CameraPostProcessWeight = Lens->PostProcessBlendWeight;
			}
		}
	}
	else
	{
		Controller.GetPlayerViewPoint(View.Location, View.Rotation);
	}
	View.SetupFinalPostProcess(Controller.GetWorld());
	return View;
}

FPostProcessSettings FSceneView::BlendWorldPostProcess(const UWorld* World, const FVector& ViewLocation)
{
	struct FWeighted
	{
		const UPostProcessComponent* Component;
		float Weight;
	};
	TArray<FWeighted> Volumes;
	if (World)
	{
		for (AActor* Actor : World->GetAllActors())
		{
			if (!Actor || Actor->IsPendingKillPending())
			{
				continue;
			}
			for (UActorComponent* Component : Actor->GetComponents())
			{
				const UPostProcessComponent* Volume = Cast<UPostProcessComponent>(Component);
				if (!Volume || !Volume->bEnabled || Volume->BlendWeight <= 0.0f)
				{
					continue;
				}
				float Weight = Volume->BlendWeight;
				if (!Volume->bUnbound)
				{
					// A bound volume covers its owner's shape and fades out over BlendRadius around it.
					const FBox Shape = Actor->GetComponentsBoundingBox(true);
					if (!Shape.IsValid)
					{
						continue;
					}
					const double Distance = FMath::Sqrt(Shape.ComputeSquaredDistanceToPoint(ViewLocation));
					// With BlendRadius 200, a point 50 outside the shape gets 1 - 50/200 = 0.75 of
					// BlendWeight. A zero radius would divide by zero, so it is a hard edge
					// instead: full weight at distance 0, none beyond.
					const double Fade = Volume->BlendRadius > 0.0f ? 1.0 - Distance / Volume->BlendRadius : (Distance > 0.0 ? 0.0 : 1.0);
					Weight *= static_cast<float>(FMath::Clamp(Fade, 0.0, 1.0));
				}
				if (Weight > 0.0f)
				{
					// Capped after the fade, so a BlendWeight of 2 at fade 0.25 still counts as
					// 0.5, while at fade 0.75 its 1.5 becomes 1.
					Volumes.Add({Volume, FMath::Min(Weight, 1.0f)});
				}
			}
		}
	}
	// Later entries are laid over earlier ones, so the highest priority goes last; the stable sort
	// leaves equal priorities in the order the actors and components were visited.
	std::stable_sort(Volumes.begin(), Volumes.end(),
		[](const FWeighted& A, const FWeighted& B) { return A.Component->Priority < B.Component->Priority; });
	FPostProcessSettings Blended;
	for (const FWeighted& Volume : Volumes)
	{
		Blended.OverrideWith(Volume.Component->Settings, Volume.Weight);
	}
	return Blended;
}

void FSceneView::SetupFinalPostProcess(const UWorld* World)
{
	// Assigned afresh rather than added to, so repeated calls do not pile up earlier blends.
	FinalPostProcessSettings = BlendWorldPostProcess(World, Location);
	FinalPostProcessSettings.OverrideWith(CameraPostProcess, CameraPostProcessWeight);
	AntiAliasingMethod = ReadAntiAliasingMethod();
}
