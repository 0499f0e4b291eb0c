// The gameplay water capture of probe client 2: the server places the survivor once at a water viewpoint of the
// Poolrooms through the ordinary arrival; this client checks that placement against its own arrival, turns the view
// once and then only watches the game run normally, taking twelve real screenshots of its viewport.

#include "Automation/AutomationTestBase.h"
#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/CoreGlobals.h"
#include "Core/FileManager.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Text.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;
using FWaterState = FNetworkViewportWaterCaptureState;

constexpr int32 ReadinessWaitUpdates = 20;
constexpr int32 WarmupUpdates = 240;
// The settled frame at which the optional GPU profile is asked for, before the samples begin.
constexpr int32 GPUProfileUpdate = 230;
constexpr uint64 PeriodicFrameSpacing = 10;
constexpr double SetupStillSpeed = 1.0;
constexpr double ScreenshotDeliverySeconds = 10.0;
constexpr const TCHAR* WaterLevel = TEXT("Poolrooms");

// What a console command prints goes to the log, where the GPU profile's events are read.
class FLogOutput : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		FOutputDeviceRedirector::Get().Serialize(Message, Verbosity, Category);
	}
};
} // namespace

bool FNetworkViewportClientCommand::RunGameplayWaterCapture(const FPlayerView& View)
{
	// A fault the screenshot callback found.
	if (!Water.CallbackError.IsEmpty())
	{
		return FailWaterCapture(Water.CallbackError);
	}
	// One engine frame counts once.
	if (Water.LastUpdateFrame == GFrameCounter)
	{
		return false;
	}
	Water.LastUpdateFrame = GFrameCounter;
	// Wait for the server's placement, then let it settle.
	if (!Audit::ReceiptExists(FWaterState::PlacementReceiptName))
	{
		return false;
	}
	if (!Water.bSetUp && ++Water.ReadinessWaits < ReadinessWaitUpdates)
	{
		return false;
	}
	if (const TCHAR* Unready = FindWaterCaptureUnreadiness(View))
	{
		Test.AddInfo(FString::Printf(TEXT("Gameplay water capture readiness lost: %s"), Unready));
		return FailWaterCapture(
			TEXT("Gameplay water capture requires encrypted authenticated Poolrooms arrival, actual owned 1080p view, active audio and normal generator/player ticks"));
	}
	if (!Water.bSetUp)
	{
		bool bFailed = false;
		if (!SetUpWaterCapture(View, bFailed))
		{
			return bFailed;
		}
	}

	// Nothing moves or freezes the survivor, and the world goes on with its water.
	const FString Unsettled = Water.JudgeSinceSetup(View.Survivor->GetVelocity().Size(), View.Survivor->GetActorLocation(),
		View.World->GetTimeSeconds(), View.Generator->WaterPlaneComponent && View.Generator->WaterMID);
	if (!Unsettled.IsEmpty())
	{
		return FailWaterCapture(Unsettled);
	}

	// Periodic state every ten engine frames.
	if (Water.PeriodicStates.IsEmpty() || GFrameCounter >= Water.NextPeriodicFrame)
	{
		if (!Water.AddPeriodicState(BuildFrameEvidence(View, false)))
		{
			return FailWaterCapture(TEXT("Gameplay water periodic state bound reached before screenshot completion"));
		}
		Water.NextPeriodicFrame = GFrameCounter + PeriodicFrameSpacing;
	}

	// Warmup, with the optional GPU profile of the settled view.
	if (Water.DistinctUpdates < WarmupUpdates)
	{
		++Water.DistinctUpdates;
		if (Water.DistinctUpdates == GPUProfileUpdate && FParse::Param(FCommandLine::Get(), TEXT("NetworkWaterGPUProfile")))
		{
			FLogOutput Output;
			if (!SetAuditConsoleVariable(TEXT("r.ProfileGPU.ShowUI"), TEXT("0")) || !SetAuditConsoleVariable(TEXT("r.ProfileGPU.Root"), TEXT("*SLW*")) ||
				!SetAuditConsoleVariable(TEXT("r.ProfileGPU.ThresholdPercent"), TEXT("0")) ||
				!IConsoleManager::Get().FindConsoleObject(TEXT("profilegpu")) ||
				!IConsoleManager::Get().ProcessUserConsoleInput(TEXT("profilegpu"), Output, View.World))
			{
				return FailWaterCapture(TEXT("Settled gameplay water GPU profiling is unavailable"));
			}
			Water.bGPUProfileRequested = true;
			Test.AddInfo(TEXT("Settled actual game viewport GPU profile requested at distinct update230; inspect SLW events in log for branch proof"));
		}
	}
	if (Water.DistinctUpdates < WarmupUpdates || GFrameCounter - Water.SetupEngineFrame < static_cast<uint64>(WarmupUpdates))
	{
		return false;
	}
	if (Water.WarmupEngineFrames == 0)
	{
		Water.WarmupEngineFrames = static_cast<int32>(GFrameCounter - Water.SetupEngineFrame);
		if (View.World->GetTimeSeconds() <= Water.SetupWorldTime)
		{
			return FailWaterCapture(TEXT("Game world did not advance during the water warmup"));
		}
	}

	// Samples: one request at a time, ten frames apart.
	if (Water.Samples.Num() >= FWaterState::SampleCap)
	{
		return CompleteWaterCapture(View);
	}
	if (Water.PendingScreenshot.IsEmpty())
	{
		if (GFrameCounter < Water.NextSampleFrame)
		{
			return false;
		}
		RequestWaterScreenshot();
		return false;
	}
	if (FPlatformTime::Seconds() - Water.RequestTime > ScreenshotDeliverySeconds)
	{
		return FailWaterCapture(TEXT("Actual game viewport did not deliver the requested water screenshot"));
	}
	return false;
}

bool FNetworkViewportClientCommand::SetUpWaterCapture(const FPlayerView& View, bool& bOutFailed)
{
	bOutFailed = false;
	auto Fail = [this, &bOutFailed](const TCHAR* Failure) {
		bOutFailed = FailWaterCapture(Failure);
		return false;
	};
	if (View.Survivor->GetVelocity().Size() > SetupStillSpeed)
	{
		return false;
	}
	if (!VerifyWaterPlacementReceipt(View))
	{
		return Fail(TEXT("Water fixture placement receipt does not match this authoritative instance, seed, arrival, capsule or location"));
	}

	// The capture's own folder; an earlier run's evidence stays untouched.
	const FString Folder = FPaths::Combine(Audit::ResolveCoordinationDirectory(), TEXT("water-gameplay"));
	if (IFileManager::Get().DirectoryExists(*Folder))
	{
		return Fail(TEXT("Preserve previous gameplay water capture evidence"));
	}
	if (!IFileManager::Get().MakeDirectory(*Folder, true))
	{
		return Fail(TEXT("Gameplay water capture directory could not be created"));
	}
	Water.CaptureFolder = Folder;
	Water.bFolderClaimed = true;

	// The screenshots are the capture's alone.
	if (UGameViewportClient::OnScreenshotCaptured().IsBound() || FScreenshotRequest::IsScreenshotRequested())
	{
		return Fail(TEXT("Another screenshot observer/request is active; water capture will not take ownership"));
	}
	const IConsoleVariable* Delegate = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenshotDelegate"));
	if (!Delegate || Delegate->GetInt() != 1)
	{
		return Fail(TEXT("Native screenshot callback must be enabled"));
	}
	if (!FWaterState::ApplyReflectionControls(FCommandLine::Get(), ConsoleVariables))
	{
		return Fail(TEXT("Invalid or unavailable explicit gameplay water reflection control"));
	}

	// The one view turn; nothing places the camera or the survivor after it.
	FRotator ViewRotation;
	if (!FWaterState::ParseViewRotation(FCommandLine::Get(), ViewRotation))
	{
		return Fail(TEXT("Gameplay water review rotation is outside the explicit fixture range"));
	}
	View.Controller->SetControlRotation(ViewRotation);

	Water.bSetUp = true;
	Water.SetupTime = FPlatformTime::Seconds();
	Water.SetupEngineFrame = GFrameCounter;
	Water.SetupWorldTime = View.World->GetTimeSeconds();
	Water.SetupLocation = View.Survivor->GetActorLocation();
	ListenForWaterScreenshots();
	Test.AddInfo(
		TEXT("Gameplay water capture: one fixture yaw/pitch setup, normal authenticated world/owner ticks, no manual water/lighting updates; 240 distinct updates before 12 real viewport screenshots"));
	return true;
}

bool FNetworkViewportClientCommand::VerifyWaterPlacementReceipt(const FPlayerView& View)
{
	FPlayerThemeState State;
	if (!View.Generator->GetPlayerThemeStateByRef(View.Survivor, State))
	{
		Test.AddInfo(TEXT("Water fixture placement receipt refused: the survivor has no level state"));
		return false;
	}
	FWaterState::FClientArrival Client;
	Client.WorldSeed = View.Generator->WorldSeed;
	Client.Arrival = State.Arrival;
	Client.Location = View.Survivor->GetActorLocation();
	FString Mismatch;
	const TSharedPtr<FJsonObject> Placement = FWaterState::ReadPlacementReceipt(
		FPaths::Combine(Audit::ResolveCoordinationDirectory(), FWaterState::PlacementReceiptName), Client, Mismatch);
	if (!Placement)
	{
		Test.AddInfo(FString::Printf(TEXT("Water fixture placement receipt refused: %s"), *Mismatch));
		return false;
	}
	Water.ServerFixturePlacement = Placement;
	Water.RecordedArrival = State.Arrival.Identity;
	Water.RecordedPawn = View.Survivor;
	return true;
}

bool FNetworkViewportClientCommand::IsGameplayWaterCaptureReady(const FPlayerView& View) const
{
	return FindWaterCaptureUnreadiness(View) == nullptr;
}

const TCHAR* FNetworkViewportClientCommand::FindWaterCaptureUnreadiness(const FPlayerView& View) const
{
	UWorld* World = View.World;
	if (!World || World->GetNetMode() != NM_Client || !World->HasBegunPlay() || World->IsPaused())
	{
		return TEXT("the world is not a running, unpaused network client");
	}
	const ULocalPlayer* LocalPlayer = GEngine->GetFirstGamePlayer(World);
	APlayerController* Controller = View.Controller;
	AOstrelPlayer* Survivor = View.Survivor;
	const AOstrelLevelGenerator* Generator = View.Generator;
	const AOstrelPlayerState* PlayerState = Controller ? Controller->GetPlayerState<AOstrelPlayerState>() : nullptr;
	if (!LocalPlayer || !Controller || !Survivor || !Generator || !PlayerState || !PlayerState->IsLoginDatabaseValidated() ||
		!PlayerState->HasServerProfileSnapshot())
	{
		return TEXT("the signed-in player, its survivor or the level generator is missing");
	}
	if (!MeasureCameraFollow(*Controller, *Survivor).Follows())
	{
		return TEXT("the camera does not follow the survivor");
	}
	// Still the survivor and the arrival the placement was checked against.
	FPlayerThemeState State;
	const bool bHasState = Generator->GetPlayerThemeStateByRef(Survivor, State);
	if (Water.bSetUp && (Water.RecordedPawn.Get() != Survivor || !bHasState || !State.Arrival.Identity.Matches(Water.RecordedArrival)))
	{
		return TEXT("the survivor or its arrival changed since the placement");
	}
	// Owned and playable.
	if (GEngine->GetFirstLocalPlayerController(World) != Controller || Controller->GetLocalPlayer() != LocalPlayer ||
		Controller->GetPawn() != Survivor || Survivor->GetController() != Controller || Controller->GetViewTarget() != Survivor)
	{
		return TEXT("the local player does not own and view its survivor");
	}
	if (!Survivor->CanAcceptGameplayInput() || Controller->IsMoveInputIgnored() || Controller->IsLookInputIgnored())
	{
		return TEXT("the survivor does not take gameplay input");
	}
	// Both ticking normally, the world's seed known and the arrival finished.
	for (const AActor* Actor : {static_cast<const AActor*>(Survivor), static_cast<const AActor*>(Generator)})
	{
		if (!Actor->IsActorTickEnabled() || !Actor->HasActorBegunPlay() || !Actor->PrimaryActorTick.IsTickFunctionRegistered())
		{
			return TEXT("the survivor or the level generator does not tick normally");
		}
	}
	FGuid FenceInstance;
	uint32 FenceRevision = 0;
	if (!Generator->bWorldSeedReady || Generator->bClientArrivalRejected || Generator->IsPlayerArrivalBlocking(Survivor) ||
		!Generator->GetPlayerArrivalFence(Survivor, FenceInstance, FenceRevision))
	{
		return TEXT("the world seed or the survivor's arrival is not settled");
	}
	// The encrypted connection, the real 1080p viewport, the Poolrooms on both sides, movement and sound.
	const UNetDriver* Driver = World->GetNetDriver();
	if (!Driver || !Driver->ServerConnection || !Driver->ServerConnection->IsEncryptionEnabled())
	{
		return TEXT("the server connection is not encrypted");
	}
	FVector2D ViewportSize = FVector2D::ZeroVector;
	if (GEngine->GameViewport)
	{
		GEngine->GameViewport->GetViewportSize(ViewportSize);
	}
	if (!GEngine->GameViewport || GEngine->GameViewport != LocalPlayer->ViewportClient ||
		FIntPoint(static_cast<int32>(ViewportSize.X), static_cast<int32>(ViewportSize.Y)) != Audit::AuditResolution)
	{
		return TEXT("the local player's game viewport is not 1920x1080");
	}
	const UOstrelLevelTheme* Rendered = Generator->GetCurrentTheme();
	if (!Audit::GetPlayerLevel(*Generator, Survivor).Equals(WaterLevel, ESearchCase::IgnoreCase) || !Rendered ||
		!Rendered->GetStableLevelId().Equals(WaterLevel, ESearchCase::IgnoreCase))
	{
		return TEXT("the survivor's level or the rendered level is not the Poolrooms");
	}
	const UCharacterMovementComponent* Movement = Survivor->GetCharacterMovement();
	if (!Movement || !Movement->IsActive())
	{
		return TEXT("the survivor's movement is not active");
	}
	if (!World->GetAudioDevice().IsValid())
	{
		return TEXT("the world has no audio device");
	}
	return nullptr;
}

void FNetworkViewportClientCommand::OnWaterScreenshotCaptured(int32 Width, int32 Height, const TArray<FColor>& Pixels)
{
	if (Water.PendingScreenshot.IsEmpty())
	{
		return;
	}
	const FPlayerView View = FindPlayerView();
	if (FScreenshotRequest::GetFilename() != Water.PendingScreenshot || Width != Audit::AuditResolution.X || Height != Audit::AuditResolution.Y ||
		Pixels.Num() != Width * Height || !IsGameplayWaterCaptureReady(View))
	{
		Water.CallbackError = TEXT("Actual viewport screenshot lost its requested identity, dimensions, authenticated owner or normal ticks");
		return;
	}
	Water.CallbackError = Water.StoreScreenshot(Width, Height, Pixels, BuildFrameEvidence(View, true), GFrameCounter);
}

bool FNetworkViewportClientCommand::CompleteWaterCapture(const FPlayerView& View)
{
	if (!WriteVerification(true, FString()))
	{
		return FailWaterCapture(TEXT("Completed gameplay water receipt failed"));
	}
	if (!Audit::WriteReceipt(FWaterState::FinishedReceiptName, FWaterState::MakeFinishedReceipt()))
	{
		Test.AddError(TEXT("Water completion coordination failed"));
		WriteVerification(false, TEXT("Water completion coordination failed"));
		ReleaseCaptureClaims();
		return true;
	}
	ReleaseCaptureClaims();
	TimeMark = FPlatformTime::Seconds();
	Step = 8;
	View.Controller->ClientReturnToMainMenuWithTextReason(FText::FromString(TEXT("Private gameplay water capture completed.")));
	return false;
}

bool FNetworkViewportClientCommand::FailWaterCapture(const FString& Failure)
{
	Test.AddError(Failure);
	WriteVerification(false, Failure);
	ReleaseCaptureClaims();
	return true;
}

bool FNetworkViewportClientCommand::SetAuditConsoleVariable(const TCHAR* Name, const TCHAR* Value)
{
	return ConsoleVariables.Set(Name, Value);
}

void FNetworkViewportClientCommand::ListenForWaterScreenshots()
{
	Water.ScreenshotListener = UGameViewportClient::OnScreenshotCaptured().AddRaw(this, &FNetworkViewportClientCommand::OnWaterScreenshotCaptured);
}

void FNetworkViewportClientCommand::RequestWaterScreenshot()
{
	Water.PendingScreenshot = FPaths::Combine(Water.CaptureFolder, FString::Printf(TEXT("gameplay-water-%02d.png"), Water.Samples.Num()));
	FScreenshotRequest::RequestScreenshot(Water.PendingScreenshot, false, false);
	Water.RequestFrame = GFrameCounter;
	Water.RequestTime = FPlatformTime::Seconds();
}

bool FNetworkViewportClientCommand::WriteVerification(bool bComplete, const FString& Failure) const
{
	return Water.WriteVerification(bComplete, Failure);
}

void FNetworkViewportClientCommand::ReleaseCaptureClaims()
{
	Water.ReleaseScreenshotClaims();
	ConsoleVariables.RestoreAll();
}
