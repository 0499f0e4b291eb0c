#pragma once

#include "Automation/AutomationLatentCommand.h"
#include "Core/Array.h"
#include "Core/Guid.h"
#include "Core/Json/JsonValue.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Ostrel_Grove/Checks/OstrelAuditConsoleVariables.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportExposureReview.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"
#include "Ostrel_Grove/Social/OstrelChat.h"

class AOstrelLevelGenerator;
class AOstrelPlayer;
class APlayerController;
class APlayerState;
class FAutomationTestBase;
class UOstrelGameInstance;
class UOstrelInventory;
class UOstrelLevelTheme;
class UPlayerInput;
class ULocalPlayer;
struct FPlayerThemeState;
class UOstrelInventoryUI;
class UOstrelItem;
class UWorld;

// A probe client's side of the network viewport audit, updated once per frame. It joins from the main menu as a
// player would, waits until the game has admitted and placed its survivor, and then walks its steps: a viewport
// phase after the join, the pause menu opened and closed with Escape, with the chat phase a Local and a Global line
// typed into the chat box and seen coming back from both probes, with the inventory phase (role 1) a pickup used and
// dropped through the inventory screen, the phases after the second survivor's transition to the Poolrooms, and at
// the end either leaving for the menu (role 1) or a last phase after the other probe left (role 2). Between steps it
// waits for the server's receipts and writes its own.
class FNetworkViewportClientCommand : public IAutomationLatentCommand
{
public:
	FNetworkViewportClientCommand(FAutomationTestBase& InTest, int32 InRole);
	// Lets go of a key the water movement still holds and puts back the console variables the audit changed.
	~FNetworkViewportClientCommand() override;
	bool Update() override;

	// Only every this many updates that pass the gate runs a step, so replication settles between steps.
	static constexpr int32 UpdatesPerStep = 20;
	// Counts one gated update; true on every UpdatesPerStep-th, which starts the count again.
	static bool CountGatedUpdate(int32& GatedUpdates);

	// Where role 1 stands after it asked to leave: back once it has been in the menu for a while, failed when the
	// menu has not come in time.
	enum class EMenuReturn : uint8
	{
		Waiting,
		Returned,
		TimedOut,
	};
	static EMenuReturn JudgeMenuReturn(bool bInMenu, double SecondsSinceLeaving);

	// What one update found of the client's own game.
	struct FPlayerView
	{
		UWorld* World = nullptr;
		UOstrelGameInstance* GameInstance = nullptr;
		APlayerController* Controller = nullptr;
		AOstrelPlayer* Survivor = nullptr;
		AOstrelLevelGenerator* Generator = nullptr;
	};

	// How far the camera manager's view is from the survivor's own camera; -1 each when either camera is missing.
	struct FCameraFollow
	{
		double DistanceCm = -1.0;
		double AngleDegrees = -1.0;
		// The normally ticked camera sits on the survivor's camera: under 30 cm and 2 degrees away.
		bool Follows() const { return DistanceCm >= 0.0 && DistanceCm < 30.0 && AngleDegrees >= 0.0 && AngleDegrees < 2.0; }
	};
	static FCameraFollow MeasureCameraFollow(const APlayerController& Controller, const AOstrelPlayer& Survivor);

	// Where the held walk through the Poolrooms water stands: still going, splashing along (at over 10 cm/s with at
	// least two water steps since the baseline), or given up after more than 20 s and 59 frames without that, as on
	// dry floor.
	enum class EWaterMovement : uint8
	{
		Moving,
		Splashing,
		NoWaterAudio,
	};
	static EWaterMovement JudgeWaterMovement(double SecondsMoving, int32 Frames, double Speed, int32 WaterStepsSinceBaseline);

	// What a level's recording read back from disk: whether it is 16-bit PCM of at least 1000 bytes of samples, and
	// how loud it is.
	struct FLevelRecording
	{
		bool bValidPcm = false;
		double Rms = 0.0;
		double Peak = 0.0;
		int32 NumChannels = 0;
		int32 SampleRate = 0;
	};
	static FLevelRecording MeasureLevelRecording(const FString& WavPath);
	// The failing expectation of a recording, empty when it is audible: unreadable or too short PCM, or a mix whose
	// RMS does not exceed 0.00005 of full scale.
	static FString JudgeLevelRecording(const FLevelRecording& Recording);

	// Sets a console variable at its current priority and keeps the change, which the command's end puts back unless
	// something else changed the variable since; false when it does not exist.
	bool SetAuditConsoleVariable(const TCHAR* Name, const TCHAR* Value);
	// The water capture's hold on the game viewport's screenshots: its listener, and the request of the next sample
	// in the capture's folder. The command's end gives up both.
	void ListenForWaterScreenshots();
	void RequestWaterScreenshot();

private:
	// The game viewport's world and, where they exist, the game instance, the first local controller, its survivor and
	// the world's level generator.
	static FPlayerView FindPlayerView();
	// Presses the main menu's join once the sign-in and the service status allow it.
	void JoinFromTheMenu(const FPlayerView& View);
	// Role 1 back in the menu after its inventory reconnect: presses the join again once the menu has settled and the
	// sign-in and the service status allow it.
	void Rejoin(const FPlayerView& View);
	// Presses the join of this controller's main menu when the sign-in and the service status allow it; false when not.
	bool PressMenuJoin(const FPlayerView& View);
	// The survivor is admitted, placed and playable.
	static bool IsPlaying(const FPlayerView& View);
	// False when the step machine has ended.
	bool RunStep(const FPlayerView& View);
	bool FinishTransitionStep(const FPlayerView& View);
	// The route into Level !: once this role stands in its own level for it, a viewport phase and the pause menu; then
	// (role 2) the corridor's obstacle assets through a full collection and its dark exposure, and a screenshot of the
	// view; the screenshot on disk finishes the route.
	bool EnterRoute(const FPlayerView& View);
	bool ObserveRoute(const FPlayerView& View);
	void CheckHallwayAssetsSurviveCollection(const AOstrelLevelGenerator& Generator);
	bool FinishRoute();
	// Role 2 with the exposure sweep, on every update of the route's step 51: the level's four requested exposure
	// ranges in turn, each settled, written down from a fresh view of the local player and photographed. True once
	// done (or when the level has no atmosphere to review, which is an error).
	bool WriteExposureReview(UWorld* World, ULocalPlayer* LocalPlayer, AOstrelLevelGenerator* Generator);
	// Step 51 of role 2 with the sweep, past the hallway check, until the review is done.
	bool IsReviewingExposure() const { return Step == 51 && Role == 2 && bExposureSweep && bHallwayChecked && !bExposureReviewDone; }
	bool Leave(const FPlayerView& View);

	void RecordViewportPhase(const FPlayerView& View, const TCHAR* Label, const TCHAR* ExpectedLevel);
	void CheckPauseMenu(const FPlayerView& View);
	// Opens chat on the channel as the chat key does, types this role's probe line into the focused box one character
	// at a time and sends it with Enter. False when any of that did not behave as the player would see it.
	bool TypeChatThroughUI(APlayerState* PlayerState, APlayerController& Controller, EOstrelChatChannel Channel);
	// Both probes' lines on the channel have reached this client's chat history.
	bool HaveProbeChatLines(APlayerState* PlayerState, EOstrelChatChannel Channel) const;
	// What the chat that typing last used received, so a failed crossing leaves its evidence on disk.
	void WriteChatDiagnostics() const;
	bool RunChatStep(const FPlayerView& View);
	// Role 1 with the inventory phase: opens the inventory with Tab, uses one of the server's pickup through its row's
	// Use button and drops one with Delete, each time waiting for the server's answer. False when the audit ends.
	bool RunInventoryPhase(AOstrelPlayer* Survivor);
	// Role 1 after its rejoin: finds the remaining item the fresh connection restored, opens the inventory with Tab,
	// uses it through its row and waits for the server's answer. False when the audit ends.
	bool RunInventoryReconnectPhase(AOstrelPlayer& Survivor, APlayerController& Controller);
	// The remaining item by its identity, with its stack, durability and definition as before the disconnect.
	bool FindRestoredItem(const UOstrelInventory& Inventory, APlayerController& Controller);
	bool UseRestoredItem(AOstrelPlayer& Survivor, APlayerController& Controller);
	// Loads the pickup's item named in the server's join receipt; false when the audit ends.
	bool LoadInventoryFixture();
	// Finds the pickup's row on the opened inventory screen and presses its Use button; false when the audit ends.
	bool UseInventoryRow(AOstrelPlayer& Survivor);
	// Waits for the server's answer to the last request, then drops one or finishes; false when the audit ends.
	bool AnswerInventoryRequest(AOstrelPlayer& Survivor);
	// The audio phase (with NetworkViewportAudio): the level's authored ambience playing, in the Poolrooms first a
	// quiet standing arrival and a walk through water that splashes; then the recording (step 90), its export read back
	// as audible PCM (step 91) and, after the Poolrooms, the check that stopping stops the splashes (step 93). False
	// when the audit ends.
	bool CaptureLevelAudio(const FPlayerView& View, const TCHAR* Level, int32 ResumeStep);
	bool IsAmbiencePlaying(const FPlayerView& View, const UOstrelLevelTheme& Theme, const FString& Level);
	bool CheckStationaryPool(const FPlayerView& View, const UOstrelLevelTheme& Theme, const FPlayerThemeState& State);
	// Step 92: holds W through the controller's own input until the survivor splashes along.
	bool MoveThroughWater(const FPlayerView& View);
	bool StartLevelRecording(const FPlayerView& View, const FString& Level, int32 ResumeStep);
	bool StopLevelRecording(const FPlayerView& View);
	bool ReadLevelRecording();
	bool CheckWaterStops(const FPlayerView& View);
	void ReleaseHeldKey();
	// The gameplay water capture (with NetworkViewportWaterCapture, in place of every other step): once the server's
	// placement receipt matches this survivor's own arrival, one view setup, 240 distinct updates of the unchanged
	// game and then twelve real viewport screenshots, each verified and recorded with the frame's state; true when
	// the check ends.
	bool RunGameplayWaterCapture(const FPlayerView& View);
	// The setup of the capture, once the survivor stands still; false while it waits, and after a failure.
	bool SetUpWaterCapture(const FPlayerView& View, bool& bOutFailed);
	// Reads the server's placement receipt against this survivor's arrival; on success keeps it with the arrival.
	bool VerifyWaterPlacementReceipt(const FPlayerView& View);
	// The client still plays normally as the capture needs: its encrypted, owned, ticking Poolrooms survivor in the
	// 1080p game viewport with sound, and after the setup still the same survivor and arrival.
	bool IsGameplayWaterCaptureReady(const FPlayerView& View) const;
	// What keeps the capture from being ready, in words for the log; null when it is ready.
	const TCHAR* FindWaterCaptureUnreadiness(const FPlayerView& View) const;
	// The engine delivered a captured image; what is wrong with it is reported on the next update.
	void OnWaterScreenshotCaptured(int32 Width, int32 Height, const TArray<FColor>& Pixels);
	// Once the twelfth sample is in: the reports, then back to the menu.
	bool CompleteWaterCapture(const FPlayerView& View);
	// Records the failure, writes it into the report once the folder is claimed, releases the claims; true.
	bool FailWaterCapture(const FString& Failure);
	bool WriteVerification(bool bComplete, const FString& Failure) const;
	// Lets go of what the capture holds: its screenshot listener, its own pending request, changed console variables.
	void ReleaseCaptureClaims();
	// The frame's state: survivor, camera, water and streaming, and with bSample what the screenshot shows.
	TSharedRef<FJsonObject> BuildFrameEvidence(const FPlayerView& View, bool bSample) const;
	// Appends where the survivor stands against the water and rewrites the water path diagnostics.
	void RecordWaterPathObservation(const FPlayerView& View, const TCHAR* Label);
	void WriteObservations();
	// {"ready": true} under the receipt name whose "%d" stands for this role.
	bool WriteOwnReceipt(const TCHAR* NameFormat) const;
	// The level this role's survivor stands in while the second survivor is in Level !.
	const TCHAR* OwnRouteLevel() const;
	// The level this role's survivor should be in once the other survivor has moved.
	const TCHAR* OwnLevelAfterTransition() const;

	FAutomationTestBase& Test;
	int32 Role = 0;
	int32 Step = 0;
	int32 GatedUpdates = 0;
	double StartTime = 0.0;
	double TimeMark = 0.0;
	bool bFirstJoinRequested = false;
	// The run asked for the typed chat phase.
	bool bChatPhase = false;
	bool bTypedChatVerified = false;
	TWeakObjectPtr<UOstrelChat> TypedChat;
	// The run asked for the inventory phase.
	bool bInventoryPhase = false;
	bool bPickupUseAndDropVerified = false;
	FString InventoryItemPath;
	int32 InventoryBaseline = 0;
	TWeakObjectPtr<UOstrelItem> InventoryItem;
	TWeakObjectPtr<UOstrelInventoryUI> InventoryWidget;
	bool bInventoryTabPressed = false;
	bool bInventoryTabReleased = false;
	// The run asked for the reconnect that ends the inventory phase.
	bool bReconnectPhase = false;
	bool bRejoinRequested = false;
	bool bInventoryReconnectVerified = false;
	FGuid RemainingItemId;
	float RemainingItemDurability = 0.0f;
	int32 RestoredItemSlot = INDEX_NONE;
	// The run asked for the route into Level !; done once this role's route screenshot is on disk.
	bool bRunRoute = false;
	bool bRouteDone = false;
	FString RouteScreenshotPath;
	bool bHallwayChecked = false;
	// The run asked for the exposure review on the route.
	bool bExposureSweep = false;
	bool bExposureReviewDone = false;
	FNetworkViewportExposureReview ExposureReview;
	TArray<TSharedPtr<FJsonValue>> Observations;
	// The audio phase's state.
	bool bAudioPhase = false;
	bool bAudioFailed = false;
	bool bLevel0AudioRecorded = false;
	bool bPoolroomsAudioRecorded = false;
	bool bLevelBangAudioRecorded = false;
	bool bWaterMovementDone = false;
	FString AmbienceWaitLevel;
	double AmbienceWaitStart = 0.0;
	bool bAmbienceWaitLogged = false;
	double StationaryStart = 0.0;
	double QuietStart = 0.0;
	int32 QuietUpdateCount = 0;
	int32 WaterStepBaseline = 0;
	double MovementStart = 0.0;
	int32 MovementFrames = 0;
	TWeakObjectPtr<UPlayerInput> HeldInput;
	FString AudioFolder;
	FString RecordingName;
	FString RecordingLevel;
	int32 AudioResumeStep = 0;
	double RecordingStart = 0.0;
	double RecordingEnd = 0.0;
	double StopCheckStart = 0.0;
	int32 StopCheckWaterSteps = 0;
	TArray<TSharedPtr<FJsonValue>> LevelAudio;
	TArray<TSharedPtr<FJsonValue>> WaterPathObservations;
	FOstrelAuditConsoleVariables ConsoleVariables;
	// The run asked for the gameplay water capture.
	bool bWaterCapture = false;
	FNetworkViewportWaterCaptureState Water;
};
