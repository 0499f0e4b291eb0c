// The audio phase of a probe client of the network viewport audit: each level's authored ambience heard playing in
// the client's own world, the Poolrooms heard quiet while standing and splashing while walking through water, and
// the game world's final mix recorded and read back as audible PCM.

#include "Automation/AutomationTestBase.h"
#include "Core/FileManager.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonValue.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/UObjectHash.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Audio/AudioDevice.h"
#include "Audio/WavFile.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterPath.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

// One threshold, in cm/s, for arriving, walking and stopping. Exactly 10 counts as still, since
// walking needs a speed above it.
constexpr double StillSpeed = 10.0;
// Shared limit for three separate waits: ambience to start, the survivor to come to rest in the
// pool, and the recorded file to become readable.
constexpr double ReadySeconds = 10.0;
constexpr double QuietSeconds = 1.0;
constexpr int32 QuietUpdates = 10;
constexpr double MinimumRms = 0.00005;
// 1000 bytes are 500 16-bit samples; anything shorter counts as not yet exported.
constexpr int32 MinimumSampleBytes = 1000;
constexpr double StopCheckDelay = 1.5;
constexpr double StopCheckSpan = 0.7;
constexpr double MovementLimitSeconds = 20.0;
constexpr int32 MovementLimitFrames = 59;

// A running total of both kinds of water event. The checks compare it with an earlier reading, so
// events from before that reading do not count.
int32 CountWaterSteps(const AOstrelPlayer& Survivor)
{
	return Survivor.NumWaterFootsteps + Survivor.NumWaterSplashes;
}

// Null when the generator has no state for this survivor or the state has no theme. OutState is
// filled on the way, so callers can go on to use the same state.
const UOstrelLevelTheme* FindOwnTheme(const AOstrelLevelGenerator& Generator, AOstrelPlayer& Survivor, FPlayerThemeState& OutState)
{
	return Generator.GetPlayerThemeStateByRef(&Survivor, OutState) ? OutState.CurrentTheme.Get() : nullptr;
}

// Sums the level's offset, the generator's own height and the water height within the level: -1000
// + 200 + 50 gives -750. Without a theme it gives 0, which could also be a real surface, so a
// caller must check the theme itself.
double WaterSurfaceZ(const AOstrelLevelGenerator& Generator, const FPlayerThemeState& State)
{
	const UOstrelLevelTheme* Theme = State.CurrentTheme.Get();
	return Theme ? Theme->LevelZOffset + Generator.GetActorLocation().Z + Theme->WaterHeight : 0.0;
}

// Audible needs one component that is both playing and above zero volume. One playing at zero
// volume plus one stopped at full volume give Active 1 and Positive 1 but Audible 0. NearestCm
// stays -1 when nothing matches.
struct FAmbienceCount
{
	int32 Matching = 0;
	int32 Active = 0;
	int32 Positive = 0;
	int32 Audible = 0;
	double NearestCm = -1.0;
};

FAmbienceCount CountAmbience(const UWorld& World, const FString& Path, const FVector& Listener)
{
	FAmbienceCount Count;
	TArray<UObject*> Objects;
	// This finds audio components across the whole process, so the loop must drop those of other
	// worlds before it compares sound paths.
	GetObjectsOfClass(UAudioComponent::StaticClass(), Objects);
	for (UObject* Object : Objects)
	{
		const UAudioComponent* Audio = Cast<UAudioComponent>(Object);
		if (!Audio || Audio->GetWorld() != &World || !Audio->Sound || !Audio->Sound->GetPathName().Equals(Path, ESearchCase::IgnoreCase))
		{
			continue;
		}
		++Count.Matching;
		Count.Active += Audio->IsPlaying() ? 1 : 0;
		Count.Positive += Audio->VolumeMultiplier > 0.0f ? 1 : 0;
		Count.Audible += Audio->IsPlaying() && Audio->VolumeMultiplier > 0.0f ? 1 : 0;
		const double Distance = FVector::Dist(Audio->GetComponentLocation(), Listener);
		// The negative start value marks "no match yet"; the first match replaces it, and later
		// ones can only lower it.
		Count.NearestCm = Count.NearestCm < 0.0 ? Distance : FMath::Min(Count.NearestCm, Distance);
	}
	return Count;
}
} // namespace

// Called again on each update while it waits. True means carry on, including "not ready yet";
// false comes only after a failure has been recorded. A successful start moves Step to 90, and
// ResumeStep is where the run continues after the recording has been read.
bool FNetworkViewportClientCommand::CaptureLevelAudio(const FPlayerView& View, const TCHAR* Level, int32 ResumeStep)
{
	FPlayerThemeState State;
	const UOstrelLevelTheme* Theme = FindOwnTheme(*View.Generator, *View.Survivor, State);
	if (!Test.TestTrue(TEXT("Audio capture uses the authenticated player's own theme"), Theme != nullptr))
	{
		return false;
	}
	const FString LevelId(Level);
	const bool bPoolrooms = LevelId == TEXT("Poolrooms");
	// The pool is entered twice. The first visits go to the standing check, which leads to the
	// walk; MoveThroughWater then sets the flag and calls back here to record. That call supplies
	// the resume step, 4, because the one given on the earlier visits is not stored.
	if (bPoolrooms && !bWaterMovementDone)
	{
		return CheckStationaryPool(View, *Theme, State);
	}
	// Requiring exactly one entry also protects IsAmbiencePlaying, which reads element 0 of this
	// list for LevelBang without checking its size.
	if (LevelId == TEXT("LevelBang") &&
		!Test.TestEqual(TEXT("Level ! uses one environmental background bed"), Theme->BackgroundMusicList.Num(), 1))
	{
		return false;
	}
	if (bPoolrooms)
	{
		// Two new events beyond the baseline are needed: a baseline of 5 needs a total of at least
		// 7.
		if (!Test.TestTrue(TEXT("Real mapped movement creates discrete authored water audio"),
				CountWaterSteps(*View.Survivor) >= WaterStepBaseline + 2 && !Theme->WaterFootstepVariants.IsEmpty()))
		{
			return false;
		}
		Test.TestEqual(TEXT("Poolrooms has no background music entries"), Theme->BackgroundMusicList.Num(), 0);
	}
	else if (!IsAmbiencePlaying(View, *Theme, LevelId))
	{
		// IsAmbiencePlaying returns false both while waiting and after giving up; bAudioFailed
		// tells the two apart.
		return !bAudioFailed;
	}
	return StartLevelRecording(View, LevelId, ResumeStep);
}

// Polls for a component that plays the level's authored sound. The sound is the single background
// entry for LevelBang and the theme's AmbientSound for other levels.
bool FNetworkViewportClientCommand::IsAmbiencePlaying(const FPlayerView& View, const UOstrelLevelTheme& Theme, const FString& Level)
{
	const FString Path = Level == TEXT("LevelBang") ? Theme.BackgroundMusicList[0].ToString() : Theme.AmbientSound.ToString();
	const double Now = FPlatformTime::Seconds();
	// A change of level restarts the clock and the one-time log, so each level gets its own full
	// waiting time; repeated calls for the same level keep the first start.
	if (!Level.Equals(AmbienceWaitLevel))
	{
		AmbienceWaitLevel = Level;
		AmbienceWaitStart = Now;
		bAmbienceWaitLogged = false;
	}
	const FAmbienceCount Count = CountAmbience(*View.World, Path, View.Survivor->GetActorLocation());
	const FString Position = Audit::FormatVector(View.Survivor->GetActorLocation());
	const double WorldTime = View.World->GetTimeSeconds();
	if (Count.Audible == 0)
	{
		// Logged once per level, since this branch runs on every update of the wait.
		if (!bAmbienceWaitLogged)
		{
			Test.AddInfo(FString::Printf(TEXT("Waiting for authored ambience: level=%s path=%s matching=%d active=%d positive=%d nearest_cm=%.1f position=%s world_time=%.3f"),
				*Level, *Path, Count.Matching, Count.Active, Count.Positive, Count.NearestCm, *Position, WorldTime));
			bAmbienceWaitLogged = true;
		}
		if (Now - AmbienceWaitStart > ReadySeconds)
		{
			Test.TestTrue(TEXT("Authored level ambience is playing with a positive component volume"), false);
			Test.AddError(FString::Printf(TEXT("Authored ambience unavailable after %.2fs: level=%s path=%s matching=%d active=%d positive=%d nearest_cm=%.1f position=%s world_time=%.3f"),
				Now - AmbienceWaitStart, *Level, *Path, Count.Matching, Count.Active, Count.Positive, Count.NearestCm, *Position, WorldTime));
			bAudioFailed = true;
		}
		return false;
	}
	Test.TestTrue(TEXT("Authored level ambience is playing with a positive component volume"), true);
	Test.AddInfo(FString::Printf(TEXT("Authored ambience ready: level=%s wait_seconds=%.3f matching=%d active=%d positive=%d"), *Level,
		Now - AmbienceWaitStart, Count.Matching, Count.Active, Count.Positive));
	return true;
}

// Waits until the survivor has been still for long enough, then checks that no loop plays and
// hands over to the walk through Step 92. An unfinished wait returns true.
bool FNetworkViewportClientCommand::CheckStationaryPool(const FPlayerView& View, const UOstrelLevelTheme& Theme, const FPlayerThemeState& State)
{
	const double Now = FPlatformTime::Seconds();
	if (StationaryStart == 0.0)
	{
		StationaryStart = Now;
	}
	const double Speed = View.Survivor->GetVelocity().Size();
	const UAudioComponent* Loop = View.Generator->WaterAmbienceComponent;
	const float Target = View.Generator->GetWaterAmbienceVolume(View.Survivor);
	if (Speed > StillSpeed)
	{
		// Any movement starts the quiet window again, but StationaryStart is kept, so the overall
		// limit runs from the first call. The limit is tested only while moving: a survivor who
		// comes to rest at 9.8 s may still finish the quiet second after it.
		QuietStart = 0.0;
		QuietUpdateCount = 0;
		if (Now - StationaryStart > ReadySeconds)
		{
			Test.AddError(FString::Printf(TEXT("Pool audio arrival did not become ready: speed=%.3f component=%d volume=%.4f target=%.4f"), Speed,
				Loop ? 1 : 0, Loop ? Loop->VolumeMultiplier : -1.0f, Target));
			return false;
		}
		return true;
	}
	if (QuietStart == 0.0)
	{
		QuietStart = Now;
	}
	++QuietUpdateCount;
	// Both the time and the update count must be reached. At 60 updates a second the one second
	// decides; at 5 a second the ten updates do, after about two seconds.
	if (Now - QuietStart < QuietSeconds || QuietUpdateCount < QuietUpdates)
	{
		return true;
	}
	if (!Test.TestTrue(TEXT("Stationary pool arrival has no water movement loop"), Theme.WaterAmbienceSound.IsNull() && !Loop))
	{
		Test.AddInfo(FString::Printf(TEXT("Stopped water loop: speed=%.3f volume=%.4f target=%.4f quiet_frames=%d"), Speed,
			Loop ? Loop->VolumeMultiplier : -1.0f, Target, QuietUpdateCount));
		return false;
	}
	Test.TestEqual(TEXT("Poolrooms has no background music entries"), Theme.BackgroundMusicList.Num(), 0);
	// Taken before the key goes down, so that splashes made on arrival are not credited to the
	// walk.
	WaterStepBaseline = CountWaterSteps(*View.Survivor);
	RecordWaterPathObservation(View, TEXT("stationary-before-held-input"));
	MovementStart = Now;
	MovementFrames = 0;
	Step = 92;
	return true;
}

// Runs once per update: it samples the path, presses W on the first pass and judges the walk until
// there is enough water sound or time runs out.
bool FNetworkViewportClientCommand::MoveThroughWater(const FPlayerView& View)
{
	// Samples are dense at the start and sparse later. The count is compared before it is
	// incremented, so movement-0 describes the survivor before the key press and movement-59 is
	// taken in the first update that can time out.
	static constexpr int32 ObservedFrames[] = {0, 1, 3, 7, 15, 31, 59};
	for (const int32 Frame : ObservedFrames)
	{
		if (Frame == MovementFrames)
		{
			RecordWaterPathObservation(View, *FString::Printf(TEXT("movement-%d"), MovementFrames));
		}
	}
	// The key is pressed once and stays down across updates for as long as HeldInput is valid.
	// ReleaseHeldKey must follow, or the survivor keeps walking.
	if (!HeldInput.IsValid())
	{
		UPlayerInput* Input = View.Controller->PlayerInput;
		if (!Test.TestNotNull(TEXT("Water movement uses the owned input pipeline"), Input))
		{
			return false;
		}
		// A fixed view direction gives the walk the same heading on every run.
		View.Controller->SetControlRotation(FRotator::ZeroRotator);
		View.Controller->InputKey(FInputKeyParams(EKeys::W, IE_Pressed, 1.0, false));
		HeldInput = Input;
	}
	++MovementFrames;
	const double Speed = View.Survivor->GetVelocity().Size();
	const EWaterMovement Walk =
		JudgeWaterMovement(FPlatformTime::Seconds() - MovementStart, MovementFrames, Speed, CountWaterSteps(*View.Survivor) - WaterStepBaseline);
	if (Walk == EWaterMovement::NoWaterAudio)
	{
		// In the message below, -1 for volume or mode means that the component is absent, not that
		// it reported that value.
		const UAudioComponent* Loop = View.Generator->WaterAmbienceComponent;
		const UCharacterMovementComponent* Movement = View.Survivor->GetCharacterMovement();
		Test.AddError(FString::Printf(
			TEXT("Moving Poolrooms survivor did not activate authored water audio: speed=%.3f target=%.4f volume=%.4f playing=%d ticks=%d mode=%d input_ignored=%d gameplay_ready=%d pending_arrival=%d max_speed=%.2f movement_active=%d position=%s"),
			Speed, View.Generator->GetWaterAmbienceVolume(View.Survivor), Loop ? Loop->VolumeMultiplier : -1.0f, Loop && Loop->IsPlaying() ? 1 : 0,
			MovementFrames, Movement ? static_cast<int32>(Movement->MovementMode.GetValue()) : -1, View.Controller->IsMoveInputIgnored() ? 1 : 0,
			View.Survivor->CanAcceptGameplayInput() ? 1 : 0, View.Generator->IsPlayerArrivalBlocking(View.Survivor) ? 1 : 0,
			Movement ? Movement->MaxWalkSpeed : 0.0f, Movement && Movement->IsActive() ? 1 : 0, *Audit::FormatVector(View.Survivor->GetActorLocation())));
		return false;
	}
	if (Walk == EWaterMovement::Splashing)
	{
		Test.TestNull(TEXT("Water movement has no continuous loop component"), View.Generator->WaterAmbienceComponent.Get());
		// Must be set before the call below; otherwise CaptureLevelAudio would return to the
		// standing check. W is still held here, so the recording covers the walk itself.
		bWaterMovementDone = true;
		return CaptureLevelAudio(View, TEXT("Poolrooms"), 4);
	}
	return true;
}

// Decides from plain numbers, without touching the world. The timeout needs both limits: 20.5 s
// with 40 frames still counts as Moving, with 60 frames it is NoWaterAudio. It is tested first, so
// splashes that reach the target in that same update come too late. Within the limits, speed 150
// with two new events gives Splashing.
FNetworkViewportClientCommand::EWaterMovement FNetworkViewportClientCommand::JudgeWaterMovement(
	double SecondsMoving, int32 Frames, double Speed, int32 WaterStepsSinceBaseline)
{
	if (SecondsMoving > MovementLimitSeconds && Frames > MovementLimitFrames)
	{
		return EWaterMovement::NoWaterAudio;
	}
	return Speed > StillSpeed && WaterStepsSinceBaseline >= 2 ? EWaterMovement::Splashing : EWaterMovement::Moving;
}

// Stores everything the later steps need: the level, the file name such as client1-Level0, the
// start time and the step to resume at. Stopping and reading both build the file path from
// AudioFolder and RecordingName.
bool FNetworkViewportClientCommand::StartLevelRecording(const FPlayerView& View, const FString& Level, int32 ResumeStep)
{
	FAudioDevice* Device = View.World->GetAudioDevice().GetAudioDevice();
	if (!Test.TestNotNull(TEXT("Client mixer records the game world"), Device))
	{
		return false;
	}
	AudioFolder = FPaths::Combine(Audit::ResolveCoordinationDirectory(), TEXT("audio"));
	IFileManager::Get().MakeDirectory(*AudioFolder, true);
	RecordingLevel = Level;
	RecordingName = FString::Printf(TEXT("client%d-%s"), Role, *Level);
	AudioResumeStep = ResumeStep;
	RecordingStart = FPlatformTime::Seconds();
	// StopLevelRecording waits 12.0 and 2.5 seconds, each a little less than the length asked for
	// here. Change the two pairs together.
	Device->StartRecording(Level == TEXT("LevelBang") ? 13.0f : 3.0f);
	Step = 90;
	return true;
}

bool FNetworkViewportClientCommand::StopLevelRecording(const FPlayerView& View)
{
	if (FPlatformTime::Seconds() - RecordingStart < (RecordingLevel == TEXT("LevelBang") ? 12.0 : 2.5))
	{
		return true;
	}
	FAudioDevice* Device = View.World->GetAudioDevice().GetAudioDevice();
	FString Error;
	// A failed export is only noted here. The verdict falls in ReadLevelRecording, which reports
	// an error if no valid file can be read within its waiting time.
	if (!Device || !Device->StopRecording(FPaths::Combine(AudioFolder, RecordingName + TEXT(".wav")), Error))
	{
		Test.AddInfo(FString::Printf(TEXT("Recording export: %s"), *Error));
	}
	// The key is released only after the recording has stopped, so the survivor's halt is not part
	// of the recorded walk.
	if (RecordingLevel == TEXT("Poolrooms"))
	{
		ReleaseHeldKey();
	}
	// Starts two clocks: the wait for a readable file and, for the pool, the delay before the stop
	// check.
	RecordingEnd = FPlatformTime::Seconds();
	Step = 91;
	return true;
}

// An unreadable or too short file returns the default result with bValidPcm unset. The size check
// also keeps the division by the sample count away from zero. Samples of all channels go into one
// RMS and one peak.
FNetworkViewportClientCommand::FLevelRecording FNetworkViewportClientCommand::MeasureLevelRecording(const FString& WavPath)
{
	FLevelRecording Recording;
	FWavFile Wav;
	FString Error;
	if (!FWavFile::Read(WavPath, Wav, Error) || Wav.Samples.Num() * static_cast<int32>(sizeof(int16)) < MinimumSampleBytes)
	{
		return Recording;
	}
	double SumOfSquares = 0.0;
	for (const int16 Sample : Wav.Samples)
	{
		// Scales to the range -1 to 1: 16384 becomes 0.5 and -32768 becomes -1.
		const double Value = Sample / 32768.0;
		Recording.Peak = FMath::Max(Recording.Peak, FMath::Abs(Value));
		SumOfSquares += Value * Value;
	}
	Recording.bValidPcm = true;
	Recording.Rms = FMath::Sqrt(SumOfSquares / Wav.Samples.Num());
	Recording.NumChannels = Wav.NumChannels;
	Recording.SampleRate = Wav.SampleRate;
	return Recording;
}

// Returns the failure text, or an empty string for a pass. Validity comes first because the RMS of
// an invalid recording was never measured; an RMS exactly at the minimum still fails.
FString FNetworkViewportClientCommand::JudgeLevelRecording(const FLevelRecording& Recording)
{
	if (!Recording.bValidPcm)
	{
		return TEXT("Client mixer recording did not export valid PCM");
	}
	return Recording.Rms > MinimumRms ? FString() : FString(TEXT("Online game-world mixer exports audible non-silent ambience"));
}

// Tries again on each update while the file is not valid PCM, up to the waiting limit. A valid but
// silent file fails at once, since waiting would not change it.
bool FNetworkViewportClientCommand::ReadLevelRecording()
{
	const FLevelRecording Recording = MeasureLevelRecording(FPaths::Combine(AudioFolder, RecordingName + TEXT(".wav")));
	const FString Failure = JudgeLevelRecording(Recording);
	if (!Recording.bValidPcm)
	{
		// The device may still be writing the file.
		if (FPlatformTime::Seconds() - RecordingEnd > ReadySeconds)
		{
			Test.AddError(Failure);
			return false;
		}
		return true;
	}
	if (!Failure.IsEmpty())
	{
		Test.TestTrue(Failure, false);
		return false;
	}
	const bool bPoolrooms = RecordingLevel == TEXT("Poolrooms");
	TSharedRef<FJsonObject> Summary = MakeShared<FJsonObject>();
	Summary->SetStringField(TEXT("level"), RecordingLevel);
	Summary->SetNumberField(TEXT("rms"), Recording.Rms);
	Summary->SetNumberField(TEXT("peak"), Recording.Peak);
	Summary->SetNumberField(TEXT("channels"), Recording.NumChannels);
	Summary->SetNumberField(TEXT("sample_rate"), Recording.SampleRate);
	Summary->SetBoolField(TEXT("native_game_world"), true);
	Summary->SetBoolField(TEXT("microphone_requested_by_test"), false);
	// False for other levels; the pool is recorded only after the walk has succeeded.
	Summary->SetBoolField(TEXT("ordinary_player_movement_drives_water_audio"), bPoolrooms && bWaterMovementDone);
	Summary->SetBoolField(TEXT("discrete_water_movement_without_continuous_loop"), bPoolrooms && bWaterMovementDone);
	if (bPoolrooms)
	{
		Summary->SetNumberField(TEXT("arrival_stationary_ticks_verified"), QuietUpdateCount);
	}
	LevelAudio.Add(MakeShared<FJsonValueObject>(Summary));
	if (RecordingLevel == TEXT("Level0"))
	{
		bLevel0AudioRecorded = true;
	}
	else if (RecordingLevel == TEXT("LevelBang"))
	{
		bLevelBangAudioRecorded = true;
	}
	else
	{
		// The pool does not resume directly: Step 93 first checks that the splashes end with the
		// walk. Clearing StopCheckStart makes that check take a new baseline.
		bPoolroomsAudioRecorded = true;
		StopCheckStart = 0.0;
		Step = 93;
		return true;
	}
	Step = AudioResumeStep;
	return true;
}

// Works in two stages after the recording ends: 1.5 s for the survivor to come to rest, then a
// baseline, then a comparison at least 0.7 s later. The verdict therefore falls no earlier than
// 2.2 s after the end.
bool FNetworkViewportClientCommand::CheckWaterStops(const FPlayerView& View)
{
	const double Now = FPlatformTime::Seconds();
	if (Now - RecordingEnd < StopCheckDelay)
	{
		return true;
	}
	if (StopCheckStart == 0.0)
	{
		StopCheckStart = Now;
		StopCheckWaterSteps = CountWaterSteps(*View.Survivor);
		return true;
	}
	if (Now - StopCheckStart < StopCheckSpan)
	{
		return true;
	}
	// Needs both a survivor at rest and an unchanged event total. A failure is recorded, but the
	// run still goes on to the resume step.
	Test.TestTrue(TEXT("Stopping ordinary pool movement stops discrete movement splashes"),
		View.Survivor->GetVelocity().Size() <= StillSpeed && CountWaterSteps(*View.Survivor) == StopCheckWaterSteps);
	Test.TestNull(TEXT("No continuous water loop remains after stopping"), View.Generator->WaterAmbienceComponent.Get());
	Step = AudioResumeStep;
	return true;
}

// Does nothing to the input when no key is held. The controller is reached as the outer object of
// the stored input, so no player view is needed, and clearing HeldInput lets a later walk press
// the key again.
void FNetworkViewportClientCommand::ReleaseHeldKey()
{
	if (UPlayerInput* Input = HeldInput.Get())
	{
		if (APlayerController* Controller = Cast<APlayerController>(Input->GetOuter()))
		{
			Controller->InputKey(FInputKeyParams(EKeys::W, IE_Released, 0.0, false));
		}
	}
	HeldInput.Reset();
}

// Adds one observation and saves the whole list again, so a run that ends early still leaves all
// samples taken so far on disk.
void FNetworkViewportClientCommand::RecordWaterPathObservation(const FPlayerView& View, const TCHAR* Label)
{
	FPlayerThemeState State;
	const UOstrelLevelTheme* Theme = FindOwnTheme(*View.Generator, *View.Survivor, State);
	const double WaterZ = Theme ? WaterSurfaceZ(*View.Generator, State) : 0.0;
	const UCapsuleComponent* Capsule = View.Survivor->GetCapsuleComponent();
	// The actor's position is the capsule's centre, so half its height is taken off to reach the
	// feet. At Z 130 with a half height of 90 the feet are at 40, and water at 100 gives a depth
	// of 60. A negative depth means feet above the surface.
	const double FeetZ = View.Survivor->GetActorLocation().Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0);
	const UCharacterMovementComponent* Movement = View.Survivor->GetCharacterMovement();
	TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetStringField(TEXT("phase"), Label);
	Record->SetNumberField(TEXT("world_time"), View.World->GetTimeSeconds());
	Record->SetStringField(TEXT("position"), Audit::FormatVector(View.Survivor->GetActorLocation()));
	Record->SetStringField(TEXT("velocity"), Audit::FormatVector(View.Survivor->GetVelocity()));
	Record->SetNumberField(TEXT("feet_water_depth_cm"), WaterZ - FeetZ);
	Record->SetNumberField(TEXT("water_z"), WaterZ);
	// This is the running total, not the count since the baseline; subtract the value of the
	// stationary record to get the steps of the walk.
	Record->SetNumberField(TEXT("water_step_events"), CountWaterSteps(*View.Survivor));
	Record->SetStringField(TEXT("theme"), Theme ? Theme->GetName() : FString(TEXT("None")));
	Record->SetNumberField(TEXT("movement_mode"), Movement ? static_cast<int32>(Movement->MovementMode.GetValue()) : -1);
	Record->SetStringField(TEXT("acceleration"), Movement ? Audit::FormatVector(Movement->GetCurrentAcceleration()) : FString());
	Record->SetBoolField(TEXT("wading"), View.Survivor->bIsWading);
	Record->SetBoolField(TEXT("swimming"), View.Survivor->bIsSwimming);
	// Without an input object the field is left out, which keeps "unknown" apart from "not
	// pressed".
	if (const UPlayerInput* Input = View.Controller->PlayerInput)
	{
		Record->SetBoolField(TEXT("held_w"), Input->IsPressed(EKeys::W));
	}
	OstrelNetworkViewportWaterPath::AddFloorAndForwardProbes(*View.World, *View.Survivor, *Record);
	WaterPathObservations.Add(MakeShared<FJsonValueObject>(Record));
	TSharedRef<FJsonObject> Report = MakeShared<FJsonObject>();
	Report->SetBoolField(TEXT("recording_only"), true);
	Report->SetArrayField(TEXT("observations"), WaterPathObservations);
	Test.TestTrue(TEXT("Water movement evidence persisted before completion"),
		Audit::WriteReceipt(FString::Printf(TEXT("client%d.water-path-diagnostics.json"), Role), Report));
}
