/*
 * Turns what one water capture has gathered into checked evidence. A placement receipt counts only
 * when it agrees with what the client knows of its own arrival, and a delivered screenshot is
 * measured, saved as a PNG and added to the samples before the report is written again. The
 * methods share the state of one struct: the folder must be claimed before a report can be
 * written, and PendingScreenshot and RequestFrame must be set before StoreScreenshot runs.
 * Failures come back as false, null or a text, and the caller decides what follows from them.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"

#include "Core/Crc.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Math/MathUtility.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Rendering/ImageUtils.h"
#include "Ostrel_Grove/Checks/OstrelAuditConsoleVariables.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"

#include <cmath>

namespace
{
// A placement receipt is a small object; anything larger is not one the server wrote.
constexpr int64 MaximumReceiptBytes = 16384;
constexpr double PlacementToleranceCm = 5.0;
// The standing capsule, as the server placed it.
constexpr double StandingRadius = 34.0;
constexpr double StandingHalfHeight = 96.0;
constexpr double CapsuleTolerance = 0.01;
constexpr double YawToleranceDegrees = 0.01;
constexpr double MaximumViewYaw = 360.0;
constexpr double MaximumViewPitch = 85.0;
constexpr double DefaultViewPitch = -8.0;
// Speed in cm/s and drift in cm; JudgeSinceSetup compares with greater-than, so exactly 2.0 still
// counts as standing still.
constexpr double StillSpeed = 2.0;
constexpr double StillDriftCm = 2.0;
constexpr int32 CaptureWidth = 1920;
constexpr int32 CaptureHeight = 1080;
// A PNG smaller than this holds no picture worth keeping.
constexpr int64 MinimumPngBytes = 1024;
// At least 1 % of the pixels must be lit for the image to show anything.
constexpr int64 MinimumNonblackPixels = CaptureWidth * CaptureHeight / 100;

// An absent field counts as not true, so a receipt that leaves a claim out is refused just like
// one that denies it.
bool HasTrueField(const FJsonObject& Object, const TCHAR* Name)
{
	bool bValue = false;
	return Object.TryGetBoolField(Name, bValue) && bValue;
}

// The tolerance is inclusive, so a tolerance of 0.0 asks for the exact number. That works for the
// seed, the revision and the placement count because a double holds 32-bit whole numbers exactly.
bool HasNumberNear(const FJsonObject& Object, const TCHAR* Name, double Expected, double Tolerance)
{
	double Value = 0.0;
	return Object.TryGetNumberField(Name, Value) && FMath::IsFinite(Value) && FMath::Abs(Value - Expected) <= Tolerance;
}

// A position text that names all three of X=, Y= and Z=.
bool ParsePosition(const FString& Text, FVector& OutPosition)
{
	if (!Text.Contains(TEXT("X=")) || !Text.Contains(TEXT("Y=")) || !Text.Contains(TEXT("Z=")))
	{
		return false;
	}
	FVector Position = FVector::ZeroVector;
	if (!Position.InitFromString(Text) || !FMath::IsFinite(Position.X) || !FMath::IsFinite(Position.Y) || !FMath::IsFinite(Position.Z))
	{
		return false;
	}
	// Written only after all three parts proved finite, so a refused text leaves the caller's
	// vector as it was.
	OutPosition = Position;
	return true;
}

// A switch given as a real number; false when it is present and is not one. Absent leaves the default.
bool ParseOptionalReal(const TCHAR* CommandLine, const TCHAR* Match, double& InOutValue)
{
	FString Text;
	// Reading the switch as text first tells an absent switch, which keeps the default, from one
	// that is present and must then yield a finite number.
	if (!FParse::Value(CommandLine, Match, Text))
	{
		return true;
	}
	return FParse::Value(CommandLine, Match, InOutValue) && FMath::IsFinite(InOutValue);
}
} // namespace

TSharedRef<FJsonObject> FNetworkViewportWaterCaptureState::MakeVerification(bool bComplete, const FString& Failure) const
{
	TSharedRef<FJsonObject> Report = MakeShared<FJsonObject>();
	Report->SetBoolField(TEXT("complete"), bComplete);
	Report->SetStringField(TEXT("failure"), Failure);
	// What this evidence rests on, and what it is not: no walk, benchmark, listening or browser sign-in is proven here.
	Report->SetBoolField(TEXT("actual_authenticated_network"), true);
	Report->SetBoolField(TEXT("normal_world_and_actor_ticks"), true);
	Report->SetBoolField(TEXT("actual_game_viewport_pixels"), true);
	Report->SetBoolField(TEXT("manual_follower_or_lighting_calls"), false);
	Report->SetBoolField(TEXT("physical_walk_acceptance"), false);
	Report->SetBoolField(TEXT("gpu_fps_benchmark"), false);
	Report->SetBoolField(TEXT("listening_acceptance"), false);
	Report->SetBoolField(TEXT("browser_login_exercised"), false);
	// Derived from bSetUp, so the report says 0 until the single view setup has happened and 1
	// from then on.
	Report->SetNumberField(TEXT("one_time_client_yaw_pitch_setups"), bSetUp ? 1 : 0);
	Report->SetBoolField(TEXT("per_frame_camera_or_pawn_placement"), false);
	Report->SetBoolField(TEXT("gpu_profile_requested"), bGPUProfileRequested);
	Report->SetBoolField(TEXT("gpu_branch_proven_by_request_alone"), false);
	Report->SetNumberField(TEXT("warmup_distinct_game_updates"), DistinctUpdates);
	Report->SetNumberField(TEXT("warmup_engine_frames"), WarmupEngineFrames);
	Report->SetNumberField(TEXT("samples"), Samples.Num());
	Report->SetNumberField(TEXT("sample_cap"), SampleCap);
	// The pointer is null until the placement has been verified, so a report written earlier has
	// no such field instead of an empty one.
	if (ServerFixturePlacement)
	{
		Report->SetObjectField(TEXT("server_fixture_placement"), ServerFixturePlacement);
	}
	Report->SetArrayField(TEXT("samples_state_at_screenshot_callback"), Samples);
	Report->SetArrayField(TEXT("periodic_runtime_states"), PeriodicStates);
	return Report;
}

bool FNetworkViewportWaterCaptureState::WriteVerification(bool bComplete, const FString& Failure) const
{
	// A folder name alone is not enough: without the claim the folder may hold an earlier run's
	// evidence. The false result looks like a failed write to the caller, and StoreScreenshot
	// reports it as one.
	if (CaptureFolder.IsEmpty() || !bFolderClaimed)
	{
		return false;
	}
	return OstrelNetworkViewportAudit::WriteCoordinationJson(
		CaptureFolder + TEXT("/verification.json"), MakeVerification(bComplete, Failure));
}

// States SampleCap instead of counting samples, so it is true only once all 12 are in. The server
// command merely looks for the file's existence and ends its check on it, so leaving it early
// would end the server's side too soon.
TSharedRef<FJsonObject> FNetworkViewportWaterCaptureState::MakeFinishedReceipt()
{
	TSharedRef<FJsonObject> Receipt = MakeShared<FJsonObject>();
	Receipt->SetBoolField(TEXT("complete"), true);
	Receipt->SetNumberField(TEXT("samples"), SampleCap);
	return Receipt;
}

// Runs from the form of the file to its claims, its identity and finally its geometry, and stops
// at the first mismatch. OutMismatch is written only on a refusal, so the returned pointer, not
// the text, tells whether the receipt was accepted.
TSharedPtr<FJsonObject> FNetworkViewportWaterCaptureState::ReadPlacementReceipt(
	const FString& Path, const FClientArrival& Client, FString& OutMismatch)
{
	auto Refuse = [&OutMismatch](const FString& Mismatch) {
		OutMismatch = Mismatch;
		return nullptr;
	};
	// A whole JSON object of a sane size.
	const int64 Size = IFileManager::Get().FileSize(*Path);
	FString Text;
	TSharedPtr<FJsonObject> Receipt;
	// The size is tested before loading, so an oversized file is never read into memory. A missing
	// file reports a negative size and is refused by the same lower bound as an empty one.
	if (Size < 1 || Size > MaximumReceiptBytes || !FFileHelper::LoadFileToString(Text, *Path) ||
		!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Receipt) || !Receipt.IsValid())
	{
		return Refuse(FString::Printf(TEXT("the receipt is not one JSON object of 1 to %lld bytes"), static_cast<long long>(MaximumReceiptBytes)));
	}
	// The server vouches for an ordinary, checked, acknowledged arrival.
	for (const TCHAR* Claim : {TEXT("authenticated_private_server"), TEXT("ordinary_arrival_commit"), TEXT("collision_checked"),
			 TEXT("ordinary_checkpoint_clearance"), TEXT("server_arrival_acknowledged")})
	{
		// The server sets the first four claims when it places the survivor and the
		// acknowledgement only just before it writes the file, so a receipt without the last one
		// is refused here.
		if (!HasTrueField(*Receipt, Claim))
		{
			return Refuse(FString::Printf(TEXT("%s is not true"), Claim));
		}
	}
	// Exactly one placement, in this world, of this arrival.
	FString Instance;
	if (!HasNumberNear(*Receipt, TEXT("fixture_placements"), 1.0, 0.0))
	{
		return Refuse(TEXT("not exactly one placement"));
	}
	if (!HasNumberNear(*Receipt, TEXT("world_seed"), Client.WorldSeed, 0.0))
	{
		return Refuse(FString::Printf(TEXT("another world seed than %d"), Client.WorldSeed));
	}
	// Revision and instance must both match, which ties the receipt to this one arrival and not to
	// the earlier one that brought the survivor into the level. Both sides print the instance as
	// plain hex digits, so comparing the text without case is enough.
	if (!HasNumberNear(*Receipt, TEXT("arrival_revision"), Client.Arrival.Identity.Revision, 0.0) ||
		!Receipt->TryGetStringField(TEXT("arrival_instance"), Instance) ||
		!Instance.Equals(Client.Arrival.Identity.Instance.ToString(EGuidFormats::Digits), ESearchCase::IgnoreCase))
	{
		return Refuse(FString::Printf(TEXT("another arrival than revision %u of %s"), Client.Arrival.Identity.Revision,
			*Client.Arrival.Identity.Instance.ToString(EGuidFormats::Digits)));
	}
	// Where the survivor stands now, in the standing capsule, facing as the server committed it.
	FString CenterText;
	FVector Center = FVector::ZeroVector;
	if (!Receipt->TryGetStringField(TEXT("actual_center"), CenterText) || !ParsePosition(CenterText, Center) ||
		FVector::Dist(Center, Client.Location) > PlacementToleranceCm)
	{
		return Refuse(FString::Printf(TEXT("the placement lies more than 5 cm from the survivor at %s"), *Client.Location.ToString()));
	}
	// With a tolerance of 0.01 a half height of 96.005 passes, while a crouched or rescaled
	// capsule fails.
	if (!HasNumberNear(*Receipt, TEXT("capsule_radius"), StandingRadius, CapsuleTolerance) ||
		!HasNumberNear(*Receipt, TEXT("capsule_half_height"), StandingHalfHeight, CapsuleTolerance))
	{
		return Refuse(TEXT("not the standing capsule"));
	}
	double ServerYaw = 0.0;
	// The difference is wrapped before it is compared, because headings on either side of the half
	// turn are neighbours: 179.998 against -179.998 gives 359.996, which wraps to -0.004 and
	// passes.
	if (!Receipt->TryGetNumberField(TEXT("server_arrival_yaw"), ServerYaw) || !FMath::IsFinite(ServerYaw) ||
		FMath::Abs(FRotator::NormalizeAxis(Client.Arrival.Facing.Yaw - ServerYaw)) > YawToleranceDegrees)
	{
		return Refuse(FString::Printf(TEXT("another facing than the client's yaw %.3f"), Client.Arrival.Facing.Yaw));
	}
	// Added after the last check, so the accepted receipt also shows the client's view of the
	// arrival. The validity flag is recorded here and does not decide the result.
	Receipt->SetNumberField(TEXT("client_received_arrival_yaw"), Client.Arrival.Facing.Yaw);
	Receipt->SetBoolField(TEXT("client_received_arrival_valid"), Client.Arrival.IsValid());
	return Receipt;
}

// Both limits are inclusive: a yaw of 360 passes, a pitch of -90 does not. The values are gathered
// in locals, so OutRotation keeps its old value on a refusal. Roll is fixed at 0.
bool FNetworkViewportWaterCaptureState::ParseViewRotation(const TCHAR* CommandLine, FRotator& OutRotation)
{
	double Yaw = 0.0;
	double Pitch = DefaultViewPitch;
	if (!ParseOptionalReal(CommandLine, TEXT("NetworkWaterViewYaw="), Yaw) || !ParseOptionalReal(CommandLine, TEXT("NetworkWaterViewPitch="), Pitch) ||
		FMath::Abs(Yaw) > MaximumViewYaw || FMath::Abs(Pitch) > MaximumViewPitch)
	{
		return false;
	}
	OutRotation = FRotator(Pitch, Yaw, 0.0);
	return true;
}

// The controls are applied in table order, so a false result can come after earlier variables have
// already been set through ConsoleVariables.
bool FNetworkViewportWaterCaptureState::ApplyReflectionControls(const TCHAR* CommandLine, FOstrelAuditConsoleVariables& ConsoleVariables)
{
	const struct
	{
		const TCHAR* Switch;
		const TCHAR* Variable;
		// The highest value accepted, itself included: the reflection mode takes 0 to 3, the two
		// temporal switches 0 or 1.
		int32 Maximum;
	} Controls[] = {
		{TEXT("NetworkWaterReflectionMode="), TEXT("r.Water.SingleLayer.Reflection"), 3},
		{TEXT("NetworkWaterSSRTemporal="), TEXT("r.SSR.Temporal"), 1},
		{TEXT("NetworkWaterSSRTAA="), TEXT("r.Water.SingleLayer.SSRTAA"), 1},
	};
	for (const auto& Control : Controls)
	{
		FString Text;
		if (!FParse::Value(CommandLine, Control.Switch, Text))
		{
			continue;
		}
		int32 Value = -1;
		if (!FParse::Value(CommandLine, Control.Switch, Value) || Value < 0 || Value > Control.Maximum ||
			!ConsoleVariables.Set(Control.Variable, *FString::Printf(TEXT("%d"), Value)))
		{
			return false;
		}
	}
	return true;
}

FString FNetworkViewportWaterCaptureState::JudgeSinceSetup(double Speed, const FVector& Location, double WorldTime, bool bHasWaterSurface) const
{
	// Drift is measured from the setup location and not from the last update, so slow creep adds
	// up: 1 cm/s passes the speed limit, but after three seconds the survivor is 3 cm away and the
	// capture fails. Movement is judged before the water, so its message wins when both went
	// wrong.
	if (Speed > StillSpeed || FVector::Dist(Location, SetupLocation) > StillDriftCm)
	{
		return TEXT("Stationary gameplay water capture moved after setup; no camera or movement freezing was applied");
	}
	if (WorldTime < SetupWorldTime || !bHasWaterSurface)
	{
		return TEXT("Gameplay water capture lost advancing world state or its physical water surface");
	}
	return FString();
}

// May be called again at no cost: the first call clears the handle and the file name, and both
// branches are then skipped.
void FNetworkViewportWaterCaptureState::ReleaseScreenshotClaims()
{
	if (ScreenshotListener.IsValid())
	{
		UGameViewportClient::OnScreenshotCaptured().Remove(ScreenshotListener);
		ScreenshotListener.Reset();
	}
	// The file name is the only mark of ownership. StoreScreenshot clears it once the image is
	// filed, so a delivered screenshot no longer withdraws anything here.
	if (!PendingScreenshot.IsEmpty() && FScreenshotRequest::GetFilename() == PendingScreenshot)
	{
		FScreenshotRequest::Reset();
	}
	PendingScreenshot.Reset();
}

// The record is dropped when the cap of 2048 is reached; the caller has to turn the false result
// into a failure.
bool FNetworkViewportWaterCaptureState::AddPeriodicState(const TSharedRef<FJsonObject>& Record)
{
	if (PeriodicStates.Num() >= PeriodicCap)
	{
		return false;
	}
	PeriodicStates.Add(MakeShared<FJsonValueObject>(Record));
	return true;
}

FNetworkViewportWaterCaptureState::FImageMeasure FNetworkViewportWaterCaptureState::MeasureImage(const TArray<FColor>& Pixels)
{
	FImageMeasure Measure;
	// An empty image returns zeros in every measure, which also keeps the divisions below from
	// dividing by zero.
	if (Pixels.IsEmpty())
	{
		return Measure;
	}
	double LumaSum = 0.0;
	int64 Clipped = 0;
	for (const FColor& Pixel : Pixels)
	{
		// Rec. 709 luma weights on the stored 8-bit values. They add up to 1, so white gives 255,
		// and a pixel of (100, 50, 0) gives 21.26 + 35.76 = 57.02.
		LumaSum += 0.2126 * Pixel.R + 0.7152 * Pixel.G + 0.0722 * Pixel.B;
		// The three channels are summed: (10, 10, 10) makes 30 and still counts as black, (11, 10,
		// 10) makes 31 and counts as lit.
		Measure.NonblackPixels += int32(Pixel.R) + Pixel.G + Pixel.B >= 31 ? 1 : 0;
		// One bright channel is enough, so pure red counts as clipped although its luma is low.
		Clipped += Pixel.R >= 250 || Pixel.G >= 250 || Pixel.B >= 250 ? 1 : 0;
	}
	const double Count = static_cast<double>(Pixels.Num());
	Measure.MeanLuma = LumaSum / Count;
	Measure.NonblackFraction = static_cast<double>(Measure.NonblackPixels) / Count;
	Measure.ClippedFraction = static_cast<double>(Clipped) / Count;
	// Taken over the raw bytes of the array, alpha included, so two images that look alike but
	// differ in alpha have different checksums. A 1920 x 1080 image is 8,294,400 bytes, well
	// within int32.
	Measure.PixelCrc = FCrc::MemCrc32(Pixels.GetData(), Pixels.Num() * static_cast<int32>(sizeof(FColor)), 0);
	return Measure;
}

FString FNetworkViewportWaterCaptureState::StoreScreenshot(
	int32 Width, int32 Height, const TArray<FColor>& Pixels, const TSharedRef<FJsonObject>& Record, uint64 EngineFrame)
{
	const FImageMeasure Measure = MeasureImage(Pixels);
	Record->SetNumberField(TEXT("mean_luma_255"), Measure.MeanLuma);
	Record->SetNumberField(TEXT("nonblack_fraction"), Measure.NonblackFraction);
	Record->SetNumberField(TEXT("clipped_bright_fraction"), Measure.ClippedFraction);

	// The PNG is evidence: never written over one already there.
	TArray<uint8> Png;
	// The conditions run in this order so that saving comes last and happens only for a large
	// enough PNG whose path is free. On failure the record is not added to the samples and
	// PendingScreenshot stays set, so ReleaseScreenshotClaims can still recognise the request.
	if (!FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png) || Png.Num() < MinimumPngBytes ||
		IFileManager::Get().FileExists(*PendingScreenshot) || !FFileHelper::SaveArrayToFile(Png, *PendingScreenshot))
	{
		return TEXT("Actual gameplay viewport PNG export failed or would overwrite evidence");
	}

	Record->SetStringField(TEXT("image"), FPaths::GetCleanFilename(PendingScreenshot));
	Record->SetNumberField(TEXT("image_width"), Width);
	Record->SetNumberField(TEXT("image_height"), Height);
	Record->SetNumberField(TEXT("pixel_crc32"), Measure.PixelCrc);
	Record->SetNumberField(TEXT("screenshot_request_frame"), static_cast<double>(RequestFrame));
	Samples.Add(MakeShared<FJsonValueObject>(Record));
	// Cleared only after its file name went into the record. An empty name means that no
	// screenshot is outstanding.
	PendingScreenshot.Reset();
	// Spaces the samples by engine frames, counted from the delivery and not from the request: an
	// image delivered in frame 500 makes the next one due at 510.
	NextSampleFrame = EngineFrame + 10;

	// A later finding replaces an earlier one: the last says why the sample cannot stand.
	FString Error;
	// An interim report, so neither complete nor failed. The sample was added before this, so the
	// report already lists it even if one of the checks below refuses it.
	if (!WriteVerification(false, FString()))
	{
		Error = TEXT("Gameplay water state receipt could not be written");
	}
	// The limit is 1920 x 1080 / 100 = 20,736 pixels. It is a fixed count and does not follow the
	// Width and Height passed in.
	if (Measure.NonblackPixels < MinimumNonblackPixels)
	{
		Error = TEXT("Actual gameplay viewport is effectively blank; retained PNG is rendering failure evidence, not successful water acceptance");
	}
	bool bViewAvailable = false;
	// A record without the field is treated like one that says the view was unavailable.
	if (!Record->TryGetBoolField(TEXT("final_local_player_view_available"), bViewAvailable) || !bViewAvailable)
	{
		Error = TEXT("Local-player PP snapshot could not be calculated for the retained gameplay screenshot");
	}
	return Error;
}
