/*
 * Drives one game client through a scripted multiplayer session and records what its viewport
 * shows. Update is polled until it returns true; each call looks up the current world, controller,
 * pawn and level generator afresh and passes them on as an FPlayerView. Step holds the state of
 * the run: RunStep and its handlers check something, send input, then move Step on or leave it
 * unchanged to wait. Receipt files in a coordination directory keep the client in step with the
 * server, and Role decides which path it follows. Observations gathers one snapshot per recorded
 * phase for the final report.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"

#include "Automation/AutomationTestBase.h"
#include "Core/CommandLine.h"
#include "Core/ConsoleManager.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Math/IntPoint.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Text.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "CoreUObject/UObjectHash.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Input/Events.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SEditableText.h"
#include "Slate/Widgets/SEditableTextBox.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

constexpr const TCHAR* MainMenuMap = TEXT("/Game/_Game/Maps/MainMenu");
// Role 1 waits this long in the menu before it counts as back, and gives up on getting there after the second.
constexpr double MenuSettleSeconds = 3.0;
// Both limits count from the moment of leaving, not from the arrival in the menu. Rejoin uses the
// shorter one as well, as its delay before pressing join again.
constexpr double MenuReturnLimitSeconds = 15.0;
// The corridor of Level ! runs along +Y: an arrival there looks along it, level.
constexpr double RouteYawDegrees = 90.0;
constexpr double RouteViewToleranceDegrees = 1.0;
// Level ! keeps its corridor dark with a fixed exposure range.
constexpr float RouteExposureBrightness = -2.0f;
// A route screenshot of no more than this is not a picture.
constexpr int64 MinimumScreenshotBytes = 1024;

// A client that is still connected can have the menu map in its URL while travelling, so the
// standalone net mode is required too. The package name stands in when the URL carries no map.
bool IsMenuWorld(const UWorld& World)
{
	const FString Map = World.URL.Map.IsEmpty() ? World.GetPackage()->GetName() : World.URL.Map;
	return World.GetNetMode() == NM_Standalone && Map.Equals(MainMenuMap, ESearchCase::IgnoreCase);
}

// Widgets of the class that this controller owns in this world and that are on screen, in creation order.
template <typename WidgetType>
TArray<WidgetType*> FindShownWidgets(const UWorld& World, const APlayerController& Controller)
{
	// The object lookup goes by class alone and also returns widgets of other worlds or owners and
	// ones already taken off screen, hence the four conditions below.
	TArray<UObject*> Objects;
	GetObjectsOfClass(WidgetType::StaticClass(), Objects);
	TArray<WidgetType*> Shown;
	for (UObject* Object : Objects)
	{
		WidgetType* Widget = Cast<WidgetType>(Object);
		if (Widget && Widget->GetWorld() == &World && Widget->GetOwningPlayer() == &Controller && Widget->IsInViewport())
		{
			Shown.Add(Widget);
		}
	}
	return Shown;
}

// A key goes down, or up, as a keyboard sends it: to the widgets first, and what no widget takes to the player's input.
void SendGameKeyDown(APlayerController& Controller, const FKey& Key)
{
	// Slate reports whether a widget handled the key. Passing a handled key on as well would let
	// one press act twice, once in the UI and once in the game.
	if (!FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false)))
	{
		Controller.InputKey(FInputKeyParams(Key, IE_Pressed, 1.0, false));
	}
}

void SendGameKeyUp(APlayerController& Controller, const FKey& Key)
{
	if (!FSlateApplication::Get().ProcessKeyUpEvent(FKeyEvent(Key, FModifierKeysState(), 0, false)))
	{
		Controller.InputKey(FInputKeyParams(Key, IE_Released, 0.0, false));
	}
}

void PressEscape(APlayerController& Controller)
{
	SendGameKeyDown(Controller, EKeys::Escape);
	SendGameKeyUp(Controller, EKeys::Escape);
}

// Returns null when the survivor has no player controller, has no world, or shows no inventory.
// Callers take null as "not open yet" and try again on a later update.
UOstrelInventoryUI* FindShownInventory(const AOstrelPlayer& Survivor)
{
	const APlayerController* Controller = Cast<APlayerController>(Survivor.GetController());
	const TArray<UOstrelInventoryUI*> Shown =
		Controller && Survivor.GetWorld() ? FindShownWidgets<UOstrelInventoryUI>(*Survivor.GetWorld(), *Controller) : TArray<UOstrelInventoryUI*>();
	return Shown.IsEmpty() ? nullptr : Shown[0];
}

FString ReadStatus(const UOstrelInventoryUI& Widget)
{
	return Widget.StatusText ? Widget.StatusText->GetText().ToString() : FString();
}

// A key goes down and up through the widgets, as a keyboard sends it.
void PressKey(const FKey& Key)
{
	FSlateApplication& Application = FSlateApplication::Get();
	Application.ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false));
	Application.ProcessKeyUpEvent(FKeyEvent(Key, FModifierKeysState(), 0, false));
}

// The text an editable control shows; empty for any other widget.
FString ReadEditableText(const TSharedPtr<SWidget>& Widget)
{
	if (!Widget)
	{
		return FString();
	}
	// StaticCastSharedPtr checks nothing at run time, so the exact type name has to match before
	// each cast. A widget of a derived type with another name falls through to the empty string.
	if (Widget->GetType() == FName(TEXT("SEditableText")))
	{
		return StaticCastSharedPtr<SEditableText>(Widget)->GetText().ToString();
	}
	if (Widget->GetType() == FName(TEXT("SEditableTextBox")))
	{
		return StaticCastSharedPtr<SEditableTextBox>(Widget)->GetText().ToString();
	}
	return FString();
}

UOstrelChat* FindChat(APlayerState* PlayerState)
{
	return PlayerState ? PlayerState->FindComponentByClass<UOstrelChat>() : nullptr;
}

// Adds to the control rotation instead of replacing it, so turns accumulate: two calls with a yaw
// of 25 leave the view 50 degrees from where it began. The next recorded phase then measures the
// camera after a real change of view.
void TurnView(APlayerController& Controller, double PitchDegrees, double YawDegrees)
{
	FRotator Rotation = Controller.GetControlRotation();
	Rotation.Pitch += PitchDegrees;
	Rotation.Yaw += YawDegrees;
	Controller.SetControlRotation(Rotation);
}
} // namespace

// Each optional phase is off unless its switch is on the command line. StartTime is taken here, so
// the overall time limit also covers the sign-in and the first join.
FNetworkViewportClientCommand::FNetworkViewportClientCommand(FAutomationTestBase& InTest, int32 InRole)
	: Test(InTest), Role(InRole), StartTime(FPlatformTime::Seconds()),
	  bChatPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportChat"))),
	  bInventoryPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportInventory"))),
	  bReconnectPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportReconnect"))),
	  bRunRoute(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportRunRoute"))),
	  bExposureSweep(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportExposureSweep"))),
	  bAudioPhase(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportAudio"))),
	  bWaterCapture(FParse::Param(FCommandLine::Get(), TEXT("NetworkViewportWaterCapture")))
{
}

// Runs however the command ended, including the time limit and a step that returned false, when no
// later step is reached to clean up.
FNetworkViewportClientCommand::~FNetworkViewportClientCommand()
{
	ReleaseHeldKey();
	ReleaseCaptureClaims();
}

// Returning true ends the command and false asks for another call. The order of the checks
// matters: leaving and rejoining happen while there is no playable survivor, so both have to be
// handled before the IsPlaying test, which would otherwise hold them back until the time limit.
bool FNetworkViewportClientCommand::Update()
{
	if (FPlatformTime::Seconds() - StartTime > Audit::TimeLimitSeconds)
	{
		WriteChatDiagnostics();
		Test.AddError(FString::Printf(TEXT("Encrypted network viewport fixture timed out at client step %d"), Step));
		return true;
	}
	const FPlayerView View = FindPlayerView();
	// Handled before the world check because there may be no world for a moment during travel, and
	// the wait for the menu must still be able to time out then.
	if (Step == 8)
	{
		return Leave(View);
	}
	if (!View.World)
	{
		return false;
	}
	// TimeMark was set when the client left the game. Once the join has been pressed this branch
	// is skipped, and step 43 goes on through RunStep as soon as the new connection is playable.
	if (Step == 43 && !bRejoinRequested)
	{
		Rejoin(View);
		return false;
	}
	// There is no return here: while the client is still in the menu, the IsPlaying test below
	// ends the update. If the join could not be pressed yet, the flag stays false and the next
	// update tries again.
	if (Step == 0 && !bFirstJoinRequested)
	{
		JoinFromTheMenu(View);
	}
	// The capture watches a game that must go on normally: once it is set up, losing that ends it at once.
	if (bWaterCapture && Water.bSetUp && !IsPlaying(View))
	{
		return FailWaterCapture(TEXT("Authenticated owner or arrival readiness was lost during the normal gameplay capture"));
	}
	// Loss of readiness is a pause here, not a failure. Step keeps its value, and the run picks up
	// where it stopped once the survivor is playable again.
	if (!IsPlaying(View))
	{
		return false;
	}
	if (bWaterCapture)
	{
		return RunGameplayWaterCapture(View);
	}
	if (IsReviewingExposure())
	{
		// The review settles over updates, not over the gated steps.
		bExposureReviewDone = WriteExposureReview(View.World, View.Controller->GetLocalPlayer(), View.Generator);
		return false;
	}
	if (!CountGatedUpdate(GatedUpdates))
	{
		return false;
	}
	// RunStep uses the opposite sense, true for "carry on", so its result is inverted.
	return !RunStep(View);
}

// Looked up on each update because travel replaces the world, the controller and the pawn, and
// pointers kept from an earlier update could dangle. Whatever cannot be found stays null; without
// a world nothing else is looked up.
FNetworkViewportClientCommand::FPlayerView FNetworkViewportClientCommand::FindPlayerView()
{
	FPlayerView View;
	View.World = GEngine && GEngine->GameViewport ? GEngine->GameViewport->GetWorld() : nullptr;
	if (!View.World)
	{
		return View;
	}
	View.GameInstance = Cast<UOstrelGameInstance>(View.World->GetGameInstance());
	View.Controller = GEngine->GetFirstLocalPlayerController(View.World);
	View.Survivor = View.Controller ? Cast<AOstrelPlayer>(View.Controller->GetPawn()) : nullptr;
	// The loop stops at the first generator found, since its condition also tests View.Generator.
	for (TActorIterator<AOstrelLevelGenerator> It(View.World); It && !View.Generator; ++It)
	{
		View.Generator = *It;
	}
	return View;
}

// Lets one update in UpdatesPerStep through and starts counting again. With a value of 3 the
// answers would be false, false, true, false, false, true. The gap gives input sent by one step
// time to take effect before the next step checks it.
bool FNetworkViewportClientCommand::CountGatedUpdate(int32& GatedUpdates)
{
	if (++GatedUpdates < UpdatesPerStep)
	{
		return false;
	}
	GatedUpdates = 0;
	return true;
}

// Being in the menu is tested first, so a late arrival still counts: in the menu after 2 s is
// Waiting, after 3 s Returned, and after 16 s still Returned. Outside the menu, exactly 15 s is
// Waiting and anything longer is TimedOut.
FNetworkViewportClientCommand::EMenuReturn FNetworkViewportClientCommand::JudgeMenuReturn(bool bInMenu, double SecondsSinceLeaving)
{
	if (bInMenu && SecondsSinceLeaving >= MenuSettleSeconds)
	{
		return EMenuReturn::Returned;
	}
	return SecondsSinceLeaving > MenuReturnLimitSeconds ? EMenuReturn::TimedOut : EMenuReturn::Waiting;
}

void FNetworkViewportClientCommand::JoinFromTheMenu(const FPlayerView& View)
{
	// The probe's own sign-in presses this join once the service is ready; a second press would ask for a second join
	// credential and void the one the first connection is using.
	if (View.GameInstance && View.GameInstance->bNetworkProbeStarted)
	{
		bFirstJoinRequested = true;
		return;
	}
	bFirstJoinRequested = PressMenuJoin(View);
}

void FNetworkViewportClientCommand::Rejoin(const FPlayerView& View)
{
	// The delay alone does not prove that the menu is up; PressMenuJoin checks that itself and
	// returns false until it is, which leaves bRejoinRequested unset for another try.
	if (View.World && FPlatformTime::Seconds() - TimeMark >= MenuSettleSeconds)
	{
		bRejoinRequested = PressMenuJoin(View);
	}
}

// Returns true once the join has been handed to the menu widget, not once the connection stands.
// Each unmet condition returns false without an error, so callers can repeat the call on each
// update until the session, the service status and the menu are ready.
bool FNetworkViewportClientCommand::PressMenuJoin(const FPlayerView& View)
{
	const UOstrelGameInstance* GameInstance = View.GameInstance;
	// The world is dereferenced at the end of this condition, so callers must have one; Update and
	// Rejoin both check for it first.
	if (!View.Controller || !GameInstance || !GameInstance->HasAuthSession() || !GameInstance->bLastLoginServiceOnline ||
		!GameInstance->bLastJoinServiceEnabled || GameInstance->bLoginServiceStatusRequestInFlight || !IsMenuWorld(*View.World))
	{
		return false;
	}
	const TArray<UOstrelMainMenu*> Menus = FindShownWidgets<UOstrelMainMenu>(*View.World, *View.Controller);
	if (Menus.IsEmpty())
	{
		return false;
	}
	Menus[0]->ConnectToOfficialServer(FString());
	return true;
}

// The gate in front of RunStep. It needs a client world, a pawn of the right class, a validated
// player state with its profile snapshot, a level generator, a finished arrival and accepted
// gameplay input. Because it has passed, the steps may dereference World, Controller, Survivor and
// Generator without testing them. GameInstance is not covered, so code that uses it has to check.
// View.World must not be null here.
bool FNetworkViewportClientCommand::IsPlaying(const FPlayerView& View)
{
	const AOstrelPlayerState* PlayerState = View.Controller ? View.Controller->GetPlayerState<AOstrelPlayerState>() : nullptr;
	return View.World->GetNetMode() == NM_Client && View.Survivor && PlayerState && PlayerState->IsLoginDatabaseValidated() &&
		   PlayerState->HasServerProfileSnapshot() && View.Generator && !View.Generator->IsPlayerArrivalBlocking(View.Survivor) &&
		   View.Survivor->CanAcceptGameplayInput();
}

// Returns true to be called again and false to end the command, whether after a failure or because
// the run is complete. A case that returns true without changing Step is waiting and will run
// again at the next gated update, so whatever it does before that point must bear repeating.
bool FNetworkViewportClientCommand::RunStep(const FPlayerView& View)
{
	switch (Step)
	{
	case 0:
		// In each of the three audio calls the last argument is the number of the step that asks
		// for the recording. The recorded flag keeps the step from asking again when it runs once
		// more.
		if (bAudioPhase && !bLevel0AudioRecorded)
		{
			return CaptureLevelAudio(View, TEXT("Level0"), 0);
		}
		RecordViewportPhase(View, TEXT("initial"), TEXT("Level0"));
		Test.TestTrue(TEXT("Authenticated client readiness written"), WriteOwnReceipt(TEXT("client%d.ready.json")));
		Step = 1;
		return true;
	case 1:
		// Nothing is recorded before the server's receipt exists, so the snapshot below is sure to
		// be taken after the other player joined.
		if (!Audit::ReceiptExists(TEXT("server.peer-joined.json")))
		{
			return true;
		}
		RecordViewportPhase(View, TEXT("after-peer-join"), TEXT("Level0"));
		TurnView(*View.Controller, 0.0, 25.0);
		PressEscape(*View.Controller);
		Step = 2;
		return true;
	case 2:
	case 5:
	case 50:
		// The step before sent Escape one gated update ago, so the menu has had time to open. A
		// second Escape closes it, and the increment leads from 2 to 3, from 5 to 6 and from 50 to
		// 51; these pairs of numbers have to stay adjacent.
		CheckPauseMenu(View);
		PressEscape(*View.Controller);
		++Step;
		return true;
	case 3:
		Test.TestFalse(TEXT("Resume hides cursor after peer join"), View.Controller->bShowMouseCursor);
		RecordViewportPhase(View, TEXT("resumed-after-peer-join"), TEXT("Level0"));
		// With chat on, the after-join receipt is held back and written by the last chat or
		// inventory step instead. Writing it here would announce that this client is finished
		// while it is still typing.
		if (bChatPhase)
		{
			Step = 30;
			return true;
		}
		Test.TestTrue(TEXT("Peer-join viewport result written"), WriteOwnReceipt(TEXT("client%d.after-join.json")));
		Step = 4;
		return true;
	case 30:
	case 31:
	case 32:
	case 33:
		return RunChatStep(View);
	case 40:
	case 41:
	case 42:
		return RunInventoryPhase(View.Survivor);
	case 43:
	case 44:
	case 45:
	case 46:
		return RunInventoryReconnectPhase(*View.Survivor, *View.Controller);
	case 4:
		// Step 4 is the junction between the route and the transition. The route goes first if its
		// receipt is there; FinishRoute comes back to this step with bRouteDone set, and the
		// transition is then considered.
		if (bRunRoute && !bRouteDone && Audit::ReceiptExists(TEXT("server.run-route.json")))
		{
			return EnterRoute(View);
		}
		// The server's receipt can arrive before the replicated level does, so role 2 also waits
		// until its own player is reported in Poolrooms. Role 1 stays in Level0 and needs the
		// receipt alone.
		if (!Audit::ReceiptExists(TEXT("server.peer-transition.json")) ||
			(Role == 2 && !Audit::GetPlayerLevel(*View.Generator, View.Survivor).Equals(TEXT("Poolrooms"), ESearchCase::IgnoreCase)))
		{
			return true;
		}
		if (Role == 2 && bAudioPhase && !bPoolroomsAudioRecorded)
		{
			return CaptureLevelAudio(View, TEXT("Poolrooms"), 4);
		}
		RecordViewportPhase(View, TEXT("after-peer-transition"), OwnLevelAfterTransition());
		TurnView(*View.Controller, -10.0, 25.0);
		PressEscape(*View.Controller);
		Step = 5;
		return true;
	case 6:
		return FinishTransitionStep(View);
	case 51:
		// Step 51 can run several times while exposure reviews or a recording are pending. The
		// flag keeps the full garbage collection and its snapshot to a single pass.
		if (Role == 2 && !bHallwayChecked)
		{
			CheckHallwayAssetsSurviveCollection(*View.Generator);
			RecordViewportPhase(View, TEXT("after-hallway-full-collection"), TEXT("LevelBang"));
			bHallwayChecked = true;
		}
		if (IsReviewingExposure())
		{
			// Updated on every frame from here (see Update) until every review is written.
			return true;
		}
		if (Role == 2 && bAudioPhase && !bLevelBangAudioRecorded)
		{
			return CaptureLevelAudio(View, TEXT("LevelBang"), 51);
		}
		return ObserveRoute(View);
	case 90:
		return StopLevelRecording(View);
	case 91:
		return ReadLevelRecording();
	case 92:
		return MoveThroughWater(View);
	case 93:
		return CheckWaterStops(View);
	case 52:
		return FinishRoute();
	case 7:
		// Role 1 goes from step 6 to step 8, so this step belongs to the client that stays. It
		// waits until the server has noted the other one's departure, records that its own view is
		// unaffected, and ends the command.
		if (!Audit::ReceiptExists(TEXT("server.peer-disconnected.json")))
		{
			return true;
		}
		RecordViewportPhase(View, TEXT("after-peer-disconnect"), TEXT("Poolrooms"));
		Test.TestTrue(TEXT("Disconnect viewport result written"), WriteOwnReceipt(TEXT("client%d.after-disconnect.json")));
		WriteObservations();
		return false;
	default:
		return true;
	}
}

bool FNetworkViewportClientCommand::RunChatStep(const FPlayerView& View)
{
	APlayerState* PlayerState = View.Controller->GetPlayerState();
	// Steps 30 and 31 handle the local channel, 32 and 33 the global one. In each pair the even
	// step types and the odd step waits.
	const EOstrelChatChannel Channel = Step < 32 ? EOstrelChatChannel::Local : EOstrelChatChannel::Global;
	// Typing: a line that does not go through ends the audit.
	if (Step == 30 || Step == 32)
	{
		if (!TypeChatThroughUI(PlayerState, *View.Controller, Channel))
		{
			return false;
		}
		++Step;
		return true;
	}
	// Waiting until both probes' lines came back through the server.
	const bool bCrossed = HaveProbeChatLines(PlayerState, Channel);
	if (!bCrossed)
	{
		return true;
	}
	if (Step == 31)
	{
		Test.TestTrue(TEXT("Typed local messages crossed both encrypted client connections"), bCrossed);
		Step = 32;
		return true;
	}
	Test.TestTrue(TEXT("Typed global messages crossed both encrypted client connections"), bCrossed);
	bTypedChatVerified = true;
	// Role 1 alone goes on to the inventory, and just from here, so the inventory switch has an
	// effect only together with the chat switch. The after-join receipt is then left to the
	// inventory steps.
	if (Role == 1 && bInventoryPhase)
	{
		Step = 40;
		return true;
	}
	Test.TestTrue(TEXT("Peer-join and typed chat result written"), WriteOwnReceipt(TEXT("client%d.after-join.json")));
	Step = 4;
	return true;
}

// Steps 40 to 42 share one rule: act when the replicated item count has reached the value expected
// for the step, and wait until then. A count that never arrives ends in the overall time limit,
// not in an error here.
bool FNetworkViewportClientCommand::RunInventoryPhase(AOstrelPlayer* Survivor)
{
	if (Step == 40 && !InventoryItem.IsValid() && !LoadInventoryFixture())
	{
		return false;
	}
	const UOstrelInventory* Inventory = Survivor->Inventory.Get();
	if (!Inventory || !InventoryItem.IsValid() ||
		Inventory->CountItemsOfType(InventoryItem.Get()) != Audit::GetExpectedInventoryCount(Step, InventoryBaseline))
	{
		return true;
	}
	return Step == 40 ? UseInventoryRow(*Survivor) : AnswerInventoryRequest(*Survivor);
}

// The server names the item and the starting count in the same receipt that step 1 waited for, so
// the file exists by now. An unreadable or unparsable receipt, or an item that does not load, ends
// the run.
bool FNetworkViewportClientCommand::LoadInventoryFixture()
{
	FString Text;
	TSharedPtr<FJsonObject> Receipt;
	if (!FFileHelper::LoadFileToString(Text, *FPaths::Combine(Audit::ResolveCoordinationDirectory(), TEXT("server.peer-joined.json"))) ||
		!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Receipt) || !Receipt.IsValid())
	{
		Test.AddError(TEXT("Inventory fixture metadata unavailable"));
		return false;
	}
	InventoryItemPath = Receipt->GetStringField(TEXT("inventory_item_path"));
	InventoryBaseline = static_cast<int32>(Receipt->GetNumberField(TEXT("inventory_baseline")));
	InventoryItem = LoadObject<UOstrelItem>(nullptr, *InventoryItemPath);
	return Test.TestNotNull(TEXT("Real authored pickup definition is cooked on client"), InventoryItem.Get());
}

// Spreads one key press over updates: the first call puts Tab down, the next lets it up, and later
// calls wait for the widget. It then finds the row of the collected item and clicks that row's Use
// button.
bool FNetworkViewportClientCommand::UseInventoryRow(AOstrelPlayer& Survivor)
{
	APlayerController* Controller = Cast<APlayerController>(Survivor.GetController());
	if (!bInventoryTabPressed)
	{
		SendGameKeyDown(*Controller, EKeys::Tab);
		bInventoryTabPressed = true;
		return true;
	}
	// The inventory action starts on the frame that sees the key held, so Tab comes up only an update later.
	if (!bInventoryTabReleased)
	{
		SendGameKeyUp(*Controller, EKeys::Tab);
		bInventoryTabReleased = true;
	}
	UOstrelInventoryUI* Widget = FindShownInventory(Survivor);
	if (!Widget)
	{
		return true;
	}
	// Reaching this line is the actual check, as the calls before it return while no widget is
	// shown; the constant true just enters the pass in the test log.
	Test.TestTrue(TEXT("Replicated pickup opens the actual inventory widget through Tab input"), true);
	InventoryWidget = Widget;
	const int32 SlotCount = Widget->GetMaxSlots();
	for (int32 Index = 0; Index < SlotCount; ++Index)
	{
		FOstrelItemInstance Item;
		// The item data is a soft reference, so it is loaded before being compared with the
		// expected definition by pointer. Empty slots and other items are passed over.
		if (!Survivor.Inventory->GetItemAtSlot(Index, Item) || Item.ItemData.LoadSynchronous() != InventoryItem.Get())
		{
			continue;
		}
		const FInventorySlotData Data = Widget->GetSlotData(Index);
		Test.TestTrue(TEXT("Collected item is visible by name and count"),
			Data.bHasItem && !Data.ItemName.IsEmpty() && Data.StackCount == Item.StackCount);
		// Selects a different row first, so the later check shows that Use changed the selection
		// itself. The remainder wraps around the end: with 20 slots, row 19 is preceded by
		// selecting row 0.
		Widget->SelectSlot((Index + 1) % SlotCount);
		const TSharedPtr<SButton> Use = Widget->RowActionButtons.IsValidIndex(Index) ? Widget->RowActionButtons[Index] : nullptr;
		if (!Test.TestTrue(TEXT("Real row Use action exists and is enabled"), Use && Use->IsEnabled()))
		{
			return false;
		}
		Use->SimulateClick();
		Test.TestEqual(TEXT("Row Use selects its own item, independent of previous selection"), Widget->SelectedSlotIndex, Index);
		Step = 41;
		return true;
	}
	Test.AddError(TEXT("Replicated pickup has no corresponding inventory row"));
	return false;
}

// Reached in steps 41 and 42 once the count matches, but the widget may still be waiting for the
// server's answer. Step 41 then sends Delete for the second request; step 42 closes the inventory
// and either finishes or prepares the reconnect.
bool FNetworkViewportClientCommand::AnswerInventoryRequest(AOstrelPlayer& Survivor)
{
	UOstrelInventoryUI* Widget = InventoryWidget.Get();
	if (!Test.TestNotNull(TEXT("Inventory remains available while awaiting server result"), Widget))
	{
		return false;
	}
	if (Widget->bAwaitingServer)
	{
		return true;
	}
	Test.TestFalse(TEXT("Server result clears requesting feedback"), Audit::IsRequestingStatus(ReadStatus(*Widget)));
	if (Step == 41)
	{
		// Calls the widget's own key handler directly, so the result does not depend on where the
		// keyboard focus is after the click.
		Widget->NativeOnKeyDown(FGeometry(), FKeyEvent(EKeys::Delete, FModifierKeysState(), 0, false));
		Step = 42;
		return true;
	}
	bPickupUseAndDropVerified = true;
	Survivor.CloseInventory();
	if (!bReconnectPhase)
	{
		Test.TestTrue(TEXT("Inventory RPC results complete before proceeding to the door"), WriteOwnReceipt(TEXT("client%d.after-join.json")));
		Step = 4;
		return true;
	}
	FOstrelItemInstance Remaining;
	if (!Test.TestTrue(TEXT("Remaining item has a stable identity before disconnect"),
			Survivor.Inventory->GetItemAtSlot(Widget->SelectedSlotIndex, Remaining) && Remaining.StackCount == 1))
	{
		return false;
	}
	// The identity and durability are copied to members because the inventory itself goes away
	// with the connection. FindRestoredItem compares them with what the new connection delivers.
	RemainingItemId = Remaining.UniqueId;
	RemainingItemDurability = Remaining.Durability;
	TimeMark = FPlatformTime::Seconds();
	// TimeMark and Step are set before the client is sent to the menu, so the next update already
	// finds the state in which it has to rejoin.
	Step = 43;
	Cast<APlayerController>(Survivor.GetController())
		->ClientReturnToMainMenuWithTextReason(FText::FromString(TEXT("Private inventory reconnect diagnostic.")));
	return true;
}

// Runs on the new connection, in order: find the saved item, open the inventory and use the item,
// then wait for the answer. In step 45 the count has to be back at InventoryBaseline, meaning the
// restored unit was consumed.
bool FNetworkViewportClientCommand::RunInventoryReconnectPhase(AOstrelPlayer& Survivor, APlayerController& Controller)
{
	const UOstrelInventory* Inventory = Survivor.Inventory.Get();
	if (!Inventory || !bRejoinRequested)
	{
		return true;
	}
	if (Step == 43)
	{
		return FindRestoredItem(*Inventory, Controller);
	}
	if (Step == 44)
	{
		return UseRestoredItem(Survivor, Controller);
	}
	UOstrelInventoryUI* Widget = InventoryWidget.Get();
	if (!Widget || Widget->bAwaitingServer || Inventory->CountItemsOfType(InventoryItem.Get()) != InventoryBaseline)
	{
		return true;
	}
	Test.TestFalse(TEXT("Restored item Use receives a server response"), Audit::IsRequestingStatus(ReadStatus(*Widget)));
	bInventoryReconnectVerified = true;
	Survivor.CloseInventory();
	Test.TestTrue(TEXT("Reconnected inventory actions finish before the level transition"), WriteOwnReceipt(TEXT("client%d.after-join.json")));
	Step = 4;
	return true;
}

bool FNetworkViewportClientCommand::FindRestoredItem(const UOstrelInventory& Inventory, APlayerController& Controller)
{
	FOstrelItemInstance Restored;
	int32 RestoredSlot = INDEX_NONE;
	// Items arrive by replication after the survivor becomes playable, so a missing one means
	// waiting, not failure.
	if (!Inventory.FindItemById(RemainingItemId, Restored, RestoredSlot))
	{
		return true;
	}
	Test.TestEqual(TEXT("Fresh connection restores the remaining stack"), Restored.StackCount, 1);
	Test.TestTrue(TEXT("Fresh connection preserves item durability"),
		Audit::IsSameDurability(Restored.Durability, RemainingItemDurability));
	Test.TestEqual(TEXT("Fresh connection restores the authored item definition path"), Restored.ItemData.ToString(), InventoryItemPath);
	UOstrelItem* Definition = Restored.ItemData.LoadSynchronous();
	if (!Test.TestNotNull(TEXT("Restored authored item asset loads on the client"), Definition))
	{
		return false;
	}
	// Later steps count by this pointer, so it is set to the definition the restored item refers
	// to.
	InventoryItem = Definition;
	RestoredItemSlot = RestoredSlot;
	SendGameKeyDown(Controller, EKeys::Tab);
	// UseInventoryRow left this flag true before the disconnect. Clearing it makes UseRestoredItem
	// release the Tab key that was just put down.
	bInventoryTabReleased = false;
	Step = 44;
	return true;
}

bool FNetworkViewportClientCommand::UseRestoredItem(AOstrelPlayer& Survivor, APlayerController& Controller)
{
	if (!bInventoryTabReleased)
	{
		SendGameKeyUp(Controller, EKeys::Tab);
		bInventoryTabReleased = true;
	}
	UOstrelInventoryUI* Widget = FindShownInventory(Survivor);
	if (!Widget)
	{
		return true;
	}
	// Replaces the widget of the previous connection, which step 45 must not go on reading.
	InventoryWidget = Widget;
	const FInventorySlotData Data = Widget->GetSlotData(RestoredItemSlot);
	Test.TestTrue(TEXT("Restored inventory renders the saved stack"), Data.bHasItem && Data.StackCount == 1 && !Data.ItemName.IsEmpty());
	const TSharedPtr<SButton> Use =
		Widget->RowActionButtons.IsValidIndex(RestoredItemSlot) ? Widget->RowActionButtons[RestoredItemSlot] : nullptr;
	if (!Test.TestTrue(TEXT("Restored item has an enabled row Use action"), Use && Use->IsEnabled()))
	{
		return false;
	}
	Use->SimulateClick();
	Step = 45;
	return true;
}

// Goes through the real text control from opening to submitting. The order matters: character
// events go to whatever has the keyboard focus, so the focus is checked before typing and the text
// before Enter. A failed check returns false, which ends the run.
bool FNetworkViewportClientCommand::TypeChatThroughUI(
	APlayerState* PlayerState, APlayerController& Controller, EOstrelChatChannel Channel)
{
	UOstrelChat* Chat = FindChat(PlayerState);
	// Kept so that WriteChatDiagnostics can still find the history when the time limit is hit
	// without a usable view.
	TypedChat = Chat;
	if (!Test.TestNotNull(TEXT("Authenticated survivor has replicated chat component"), Chat))
	{
		return false;
	}
	Chat->BeginChatEntry(Channel);
	FSlateApplication& Application = FSlateApplication::Get();
	const TSharedPtr<SWidget> Focused = Application.GetKeyboardFocusedWidget();
	if (!Test.TestTrue(TEXT("Opening chat focuses its actual editable Slate control"),
			Controller.bShowMouseCursor && Focused && Focused->GetTypeAsString().Contains(TEXT("EditableText"))))
	{
		return false;
	}
	const FString Line = Audit::FormatProbeChatLine(Channel, Role);
	for (int32 Index = 0; Index < Line.Len(); ++Index)
	{
		Application.ProcessKeyCharEvent(FCharacterEvent(Line[Index], FModifierKeysState(), 0, false));
	}
	if (!Test.TestEqual(TEXT("Character events entered the expected text into the actual chat control"),
			ReadEditableText(Application.GetKeyboardFocusedWidget()), Line))
	{
		WriteChatDiagnostics();
		return false;
	}
	PressKey(EKeys::Enter);
	// The visible cursor is the sign of chat entry here: it had to be shown after opening and has
	// to be hidden again after submitting.
	return Test.TestFalse(TEXT("Submitting typed chat restores gameplay input mode"), Controller.bShowMouseCursor);
}

bool FNetworkViewportClientCommand::HaveProbeChatLines(APlayerState* PlayerState, EOstrelChatChannel Channel) const
{
	const UOstrelChat* Chat = FindChat(PlayerState);
	return Chat && Audit::HasBothProbeChatLines(Chat->History, Channel);
}

void FNetworkViewportClientCommand::WriteChatDiagnostics() const
{
	const UOstrelChat* Chat = TypedChat.Get();
	Audit::WriteReceipt(FString::Printf(TEXT("client%d.chat-diagnostics.json"), Role),
		Audit::BuildChatDiagnostics(Step, Chat ? &Chat->History : nullptr));
}

// Waits until the replicated level matches this client's part in the route: LevelBang for role 2,
// Level0 for role 1. Both then go through the pause menu check in step 50, but the view direction
// is checked for the client in the corridor alone.
bool FNetworkViewportClientCommand::EnterRoute(const FPlayerView& View)
{
	if (!Audit::GetPlayerLevel(*View.Generator, View.Survivor).Equals(OwnRouteLevel(), ESearchCase::IgnoreCase))
	{
		return true;
	}
	RecordViewportPhase(View, TEXT("during-level-bang-route"), OwnRouteLevel());
	if (Role == 2)
	{
		const FRotator View2 = View.Controller->GetControlRotation();
		// Angles are brought into the range around zero before comparing, as a control rotation
		// may be stored near 360. A yaw of 89.5 gives -0.5 and passes; a pitch of 359.6 becomes
		// -0.4 and passes too, whereas the raw value would fail.
		Test.TestTrue(TEXT("Actual corridor entry turns the owning client view toward the route"),
			FMath::Abs(FRotator::NormalizeAxis(View2.Yaw - RouteYawDegrees)) < RouteViewToleranceDegrees &&
				FMath::Abs(FRotator::NormalizeAxis(View2.Pitch)) < RouteViewToleranceDegrees);
	}
	PressEscape(*View.Controller);
	Step = 50;
	return true;
}

bool FNetworkViewportClientCommand::ObserveRoute(const FPlayerView& View)
{
	Test.TestFalse(TEXT("Resume restores cursor state during Level ! route"), View.Controller->bShowMouseCursor);
	RecordViewportPhase(View, TEXT("resumed-during-level-bang-route"), OwnRouteLevel());
	if (Role == 2)
	{
		const UPostProcessComponent* Atmosphere = View.Generator->LevelPostProcess;
		if (Test.TestNotNull(TEXT("Packaged Level ! has gameplay atmosphere"), Atmosphere))
		{
			// Engine post-process values apply only where their override flag is set, so each flag
			// is checked along with its value. Equal minimum and maximum brightness leave the
			// automatic exposure no room to adapt.
			const FPostProcessSettings& Settings = Atmosphere->Settings;
			Test.TestTrue(TEXT("Packaged Level ! explicitly enables bounded exposure"),
				Settings.bOverride_AutoExposureMethod && Settings.AutoExposureMethod == AEM_Histogram);
			Test.TestTrue(TEXT("Packaged Level ! retains dark authored exposure bounds"),
				Settings.bOverride_AutoExposureMinBrightness && Settings.bOverride_AutoExposureMaxBrightness &&
					FMath::IsNearlyEqual(Settings.AutoExposureMinBrightness, RouteExposureBrightness, 1e-8f) &&
					FMath::IsNearlyEqual(Settings.AutoExposureMaxBrightness, RouteExposureBrightness, 1e-8f));
		}
	}
	RouteScreenshotPath = FPaths::Combine(Audit::ResolveCoordinationDirectory(), FString::Printf(TEXT("client%d.level-bang-route.png"), Role));
	// The request is served later, when a frame is rendered, so step 52 polls for the file. The
	// last argument turns off the unique suffix; with it the file would not have the name being
	// polled for.
	FScreenshotRequest::RequestScreenshot(RouteScreenshotPath, false, false);
	Step = 52;
	return true;
}

// Weak pointers are taken before the collection and keep nothing alive. If they are still valid
// afterwards, something else, such as the generator, held the assets.
void FNetworkViewportClientCommand::CheckHallwayAssetsSurviveCollection(const AOstrelLevelGenerator& Generator)
{
	TArray<TWeakObjectPtr<UStaticMesh>> Meshes;
	for (const TObjectPtr<UStaticMesh>& Mesh : Generator.HallwayObstacleMeshList)
	{
		Meshes.Add(Mesh.Get());
	}
	const TWeakObjectPtr<UMaterialInterface> Material = Generator.HallwayObstacleMaterial.Get();
	CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
	// An empty list would let the loop below pass without checking anything.
	Test.TestTrue(TEXT("Packaged hallway fixture exercises actual cached obstacle assets"), !Meshes.IsEmpty());
	for (const TWeakObjectPtr<UStaticMesh>& Mesh : Meshes)
	{
		Test.TestTrue(TEXT("Packaged cached hallway obstacle survives full collection"), Mesh.IsValid());
	}
	const UOstrelLevelTheme* Theme = Generator.GetCurrentTheme();
	// A theme may name no hallway material; its pointer would then be null without anything having
	// been collected, so the check is skipped.
	if (Theme && !Theme->HallwayObstacleMaterial.IsNull())
	{
		Test.TestTrue(TEXT("Packaged cached hallway material survives full collection"), Material.IsValid());
	}
}

bool FNetworkViewportClientCommand::FinishRoute()
{
	if (!IFileManager::Get().FileExists(*RouteScreenshotPath))
	{
		return true;
	}
	// The limit itself does not pass: 1024 bytes fails and 1025 succeeds.
	Test.TestTrue(TEXT("Actual network route viewport screenshot is nonempty"),
		IFileManager::Get().FileSize(*RouteScreenshotPath) > MinimumScreenshotBytes);
	bRouteDone = true;
	Test.TestTrue(TEXT("Level ! route client result saved"), WriteOwnReceipt(TEXT("client%d.run-route-ready.json")));
	Step = 4;
	return true;
}

// The two roles part here. Role 1 writes its report and leaves for the menu; role 2 moves to step
// 7 and waits for that departure to be confirmed by the server.
bool FNetworkViewportClientCommand::FinishTransitionStep(const FPlayerView& View)
{
	Test.TestFalse(TEXT("Resume hides cursor after network transition"), View.Controller->bShowMouseCursor);
	RecordViewportPhase(View, TEXT("resumed-after-peer-transition"), OwnLevelAfterTransition());
	Test.TestTrue(TEXT("Transition viewport result written"), WriteOwnReceipt(TEXT("client%d.after-transition.json")));
	if (Role != 1)
	{
		Step = 7;
		return true;
	}
	// The report is written before leaving because step 8 just watches for the menu and writes
	// nothing.
	WriteObservations();
	TimeMark = FPlatformTime::Seconds();
	View.Controller->ClientReturnToMainMenuWithTextReason(FText::FromString(TEXT("Private diagnostic completed.")));
	Step = 8;
	return true;
}

// Called on each update without the step gate, as the survivor is gone by now. A missing world
// counts as not being in the menu. Both outcomes end the command, but the timeout adds an error
// first.
bool FNetworkViewportClientCommand::Leave(const FPlayerView& View)
{
	switch (JudgeMenuReturn(View.World && IsMenuWorld(*View.World), FPlatformTime::Seconds() - TimeMark))
	{
	case EMenuReturn::Returned:
		return true;
	case EMenuReturn::TimedOut:
		Test.AddError(TEXT("Private test client did not return to the menu after ordinary disconnect"));
		return true;
	default:
		return false;
	}
}

// Takes the measurements, tests them, then stores them. Failed tests do not cut the method short,
// so the snapshot is added with the values that failed and can be read in the report. Label names
// the phase there; ExpectedLevel is what this client's own player must be in.
void FNetworkViewportClientCommand::RecordViewportPhase(const FPlayerView& View, const TCHAR* Label, const TCHAR* ExpectedLevel)
{
	const UNetDriver* Driver = View.World->GetNetDriver();
	const bool bEncrypted = Driver && Driver->ServerConnection && Driver->ServerConnection->IsEncryptionEnabled();
	// The link is checked in both directions, controller to pawn and pawn to controller, together
	// with the view target, since a client can own a pawn while looking through another actor.
	const bool bOwnership = View.Controller->GetLocalPlayer() && View.Controller->GetPawn() == View.Survivor &&
							View.Survivor->GetController() == View.Controller && View.Controller->GetViewTarget() == View.Survivor;
	const FCameraFollow Camera = MeasureCameraFollow(*View.Controller, *View.Survivor);
	const FString Level = Audit::GetPlayerLevel(*View.Generator, View.Survivor);
	const UOstrelLevelTheme* RenderedTheme = View.Generator->GetCurrentTheme();
	Test.TestTrue(TEXT("Encrypted real client socket remains active"), bEncrypted);
	Test.TestTrue(TEXT("Network viewport owns the authenticated local survivor"), bOwnership);
	Test.TestTrue(TEXT("Normally ticked network camera follows the local survivor"), Camera.Follows());
	Test.TestEqual(TEXT("Per-player level identity remains scoped"), Level, ExpectedLevel);
	Test.TestTrue(TEXT("Local rendered theme matches replicated per-player identity"),
		RenderedTheme && RenderedTheme->GetStableLevelId().Equals(Level, ESearchCase::IgnoreCase));
	Test.TestTrue(TEXT("Game-instance level overlay matches the locally rendered theme"),
		View.GameInstance && RenderedTheme &&
			View.GameInstance->CurrentLevelName.ToString().Equals(RenderedTheme->LevelName.ToString(), ESearchCase::IgnoreCase));

	TSharedRef<FJsonObject> Snapshot = MakeShared<FJsonObject>();
	Snapshot->SetStringField(TEXT("phase"), Label);
	Snapshot->SetBoolField(TEXT("encrypted"), bEncrypted);
	Snapshot->SetBoolField(TEXT("ownership_matches"), bOwnership);
	Snapshot->SetStringField(TEXT("level"), Level);
	Snapshot->SetNumberField(TEXT("camera_distance_cm"), Camera.DistanceCm);
	Snapshot->SetNumberField(TEXT("camera_angle_degrees"), Camera.AngleDegrees);
	FVector2D ViewportSize = FVector2D::ZeroVector;
	// GameViewport needs no null check here, because View.World was obtained from it in the same
	// update.
	GEngine->GameViewport->GetViewportSize(ViewportSize);
	Test.TestEqual(TEXT("Actual private game viewport uses the requested 1080p output"),
		FIntPoint(static_cast<int32>(ViewportSize.X), static_cast<int32>(ViewportSize.Y)), Audit::AuditResolution);
	Snapshot->SetNumberField(TEXT("viewport_width"), ViewportSize.X);
	Snapshot->SetNumberField(TEXT("viewport_height"), ViewportSize.Y);
	// The settings fields are left out of the snapshot when no settings object is available, so
	// readers of the report must not rely on them.
	if (const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
	{
		Snapshot->SetNumberField(TEXT("resolution_scale_percent"), Settings->GetResolutionScaleValueEx());
		Snapshot->SetNumberField(TEXT("graphics_preset"), Settings->GetActivePerformancePreset());
		Snapshot->SetNumberField(TEXT("room_render_radius"), Settings->RoomRenderRadius);
		Snapshot->SetNumberField(TEXT("atmosphere_quality"), Settings->AtmosphereQuality);
		// Shadow quality is read from the console variable, which holds the value in force and may
		// differ from the saved setting.
		if (const IConsoleVariable* Shadows = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.ShadowQuality")))
		{
			Snapshot->SetNumberField(TEXT("effective_shadow_quality"), Shadows->GetInt());
		}
	}
	Observations.Add(MakeShared<FJsonValueObject>(Snapshot));
}

// Compares what the camera manager shows with the survivor's own camera component. The angle is
// measured between quaternions, so wrapping does not matter: yaws of 359 and 1 are 2 degrees
// apart. If either camera is missing, the result keeps its default values.
FNetworkViewportClientCommand::FCameraFollow FNetworkViewportClientCommand::MeasureCameraFollow(
	const APlayerController& Controller, const AOstrelPlayer& Survivor)
{
	FCameraFollow Camera;
	const APlayerCameraManager* Manager = Controller.PlayerCameraManager;
	const UCameraComponent* SurvivorCamera = Survivor.CameraComponent;
	if (Manager && SurvivorCamera)
	{
		Camera.DistanceCm = FVector::Dist(Manager->GetCameraLocation(), SurvivorCamera->GetComponentLocation());
		Camera.AngleDegrees = FMath::RadiansToDegrees(
			Manager->GetCameraRotation().Quaternion().AngularDistance(SurvivorCamera->GetComponentQuat()));
	}
	return Camera;
}

void FNetworkViewportClientCommand::CheckPauseMenu(const FPlayerView& View)
{
	const TArray<UOstrelPauseMenu*> Menus = FindShownWidgets<UOstrelPauseMenu>(*View.World, *View.Controller);
	// A menu that did not open is recorded as a failed test and the run goes on; the caller sends
	// its second Escape either way.
	if (!Test.TestTrue(TEXT("Network player can open actual pause UI with Escape"), !Menus.IsEmpty()))
	{
		return;
	}
	const UOstrelPauseMenu* Menu = Menus.Last();
	const TSharedPtr<SWidget> Cached = Menu->GetCachedWidget();
	// Focus may be on the menu itself or on a control inside it, such as a button, and both count.
	Test.TestTrue(TEXT("Network pause controls receive Slate focus"),
		Menu->HasKeyboardFocus() || (Cached.IsValid() && Cached->HasFocusedDescendants()));
}

// Called once per client at the end of its path: by role 1 before it leaves, by the other after
// the disconnect phase. It needs the finished Observations list, so a phase recorded later would
// be absent from the file.
void FNetworkViewportClientCommand::WriteObservations()
{
	// Passes when no route was asked for, or when it was asked for and completed. This catches a
	// run in which step 4 went straight to the transition because the route receipt never
	// appeared.
	Test.TestTrue(TEXT("Explicit Level ! route request was actually observed"), !bRunRoute || bRouteDone);
	TSharedRef<FJsonObject> Report = MakeShared<FJsonObject>();
	// These three values are constants describing the setup, unlike the fields after them, which
	// carry the results of the run.
	Report->SetBoolField(TEXT("actual_network"), true);
	Report->SetBoolField(TEXT("manual_camera_updates"), false);
	Report->SetBoolField(TEXT("browser_login_exercised"), false);
	Report->SetBoolField(TEXT("typed_local_and_global_chat_verified"), bTypedChatVerified);
	Report->SetBoolField(TEXT("pickup_row_use_and_drop_verified"), bPickupUseAndDropVerified);
	Report->SetBoolField(TEXT("inventory_reconnect_and_use_verified"), bInventoryReconnectVerified);
	Report->SetBoolField(TEXT("level_bang_route_camera_ui_and_screenshot_verified"), bRouteDone);
	Report->SetArrayField(TEXT("native_level_audio"), LevelAudio);
	Report->SetNumberField(TEXT("role"), Role);
	Report->SetArrayField(TEXT("observations"), Observations);
	Test.TestTrue(TEXT("Sanitized network viewport observations saved"),
		Audit::WriteReceipt(FString::Printf(TEXT("client%d.observations.json"), Role), Report));
}

// NameFormat must contain exactly one %d, which takes the role: "client%d.ready.json" becomes
// client2.ready.json for role 2. This keeps the clients from overwriting each other's receipts in
// the shared directory.
bool FNetworkViewportClientCommand::WriteOwnReceipt(const TCHAR* NameFormat) const
{
	return Audit::WriteReceipt(FString::Printf(NameFormat, Role), Audit::MakeReadyReceipt());
}

const TCHAR* FNetworkViewportClientCommand::OwnRouteLevel() const
{
	return Role == 2 ? TEXT("LevelBang") : TEXT("Level0");
}

const TCHAR* FNetworkViewportClientCommand::OwnLevelAfterTransition() const
{
	return Role == 2 ? TEXT("Poolrooms") : TEXT("Level0");
}
