// The settings panel's microphone check: nothing opens a microphone before an explicit start, a check runs at most
// ten seconds, how the meter reads and decays, which device answers end a check, and how every live check stops at
// once, and that leaving the sound settings or a menu stops a running check. Every check drives the model with fake
// microphones and its own clock values.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelMenuCheckWalkers.h"
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"

#include "Slate/Input/InputCoreTypes.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

#include <limits>
#include <optional>

namespace
{
TSharedRef<FOstrelFakeMicrophoneState> MakeFakeState()
{
	return MakeShared<FOstrelFakeMicrophoneState>();
}

bool IsState(const FOstrelMicrophoneCheckModel& Model, EOstrelMicrophoneCheckState State)
{
	return Model.GetState() == State;
}

bool IsReason(const FOstrelMicrophoneCheckModel& Model, EOstrelMicrophoneStopReason Reason)
{
	return Model.GetStopReason() == Reason;
}
} // namespace

// Takes one model through idle, a user stop, a timeout and destruction in mid-check. The counters
// on F run on over three captures, so the expected stops of 1, 2 and 3 hold just in this order.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMicrophoneLifecycleTest, "Ostrel.Foundation.MicrophoneCheckLifecycle", OstrelChecks::EditorCheckFlags)

bool FOstrelMicrophoneLifecycleTest::RunTest(const FString& Parameters)
{
	const TSharedRef<FOstrelFakeMicrophoneState> F = MakeFakeState();
	// The optional lets the test end the model's life with reset() while F stays behind to be
	// read.
	std::optional<FOstrelMicrophoneCheckModel> M;
	M.emplace(OstrelMicrophoneChecks::MakeFakeCaptureFactory(F));
	TestEqual(TEXT("Construction never opens a microphone"), F->CreatedCount, 0);
	M->Tick(0.0);
	TestEqual(TEXT("Idle pump never opens a microphone"), F->CreatedCount, 0);

	TestTrue(TEXT("Explicit start opens the injected microphone"), M->Start(100.0, 10.0));
	TestEqual(TEXT("One capture created"), F->CreatedCount, 1);
	TestEqual(TEXT("Initial countdown"), M->GetSecondsRemaining(100.0), 10);

	// The fake's default answer is NoData with a start that succeeds, so this tick gets no
	// samples. The model has to stay in Listening and must not take the lack of data for a device
	// fault.
	M->Tick(101.0);
	TestTrue(TEXT("Silence is an active successful capture"), IsState(*M, EOstrelMicrophoneCheckState::Listening));
	TestFalse(TEXT("Silence is not reported as a detected signal"), M->IsInputDetected());
	TestEqual(TEXT("Silence level"), M->GetLevel(), 0.0f, 0.0001f);

	// The second stop comes with another reason on purpose: it must neither release the microphone
	// again nor overwrite User.
	M->Stop(EOstrelMicrophoneStopReason::User);
	M->Stop(EOstrelMicrophoneStopReason::Navigation);
	TestEqual(TEXT("Repeated stop releases once"), F->StopCount, 1);
	TestEqual(TEXT("Stop destroys the device immediately"), F->DestroyedCount, 1);
	TestTrue(TEXT("First stop reason retained"), IsReason(*M, EOstrelMicrophoneStopReason::User));
	// The first check would have run until 110, so the zero at 102 comes from the stop and not
	// from the time that has passed.
	TestEqual(TEXT("Stopped countdown"), M->GetSecondsRemaining(102.0), 0);

	// 100 seconds are asked for and 10 are granted, which puts the deadline at 210.
	TestTrue(TEXT("A new check creates a new capture"), M->Start(200.0, 100.0));
	TestEqual(TEXT("Duration cannot exceed ten seconds"), M->GetSecondsRemaining(200.0), 10);
	const int32 QueriesBefore = F->QueryCount;
	// Exactly the deadline, 200 + 10, already counts as expired. The unchanged query count shows
	// that the model tests the time before it asks the device.
	M->Tick(210.0);
	TestTrue(TEXT("Deadline expires without another device poll"), IsReason(*M, EOstrelMicrophoneStopReason::Completed));
	TestEqual(TEXT("No poll after deadline"), F->QueryCount, QueriesBefore);
	TestEqual(TEXT("Timeout releases its device"), F->StopCount, 2);

	TestTrue(TEXT("Final capture can be started"), M->Start(300.0, 10.0));
	// The third capture is still running here, so the model's destructor has to stop it as well as
	// destroy it.
	M.reset();
	TestEqual(TEXT("Destruction releases an active device"), F->StopCount, 3);
	TestEqual(TEXT("Every created capture was destroyed"), F->DestroyedCount, F->CreatedCount);
	return true;
}

// Follows the level of one running check through a rise, a decay, full scale and the reset on
// stop. The clock values must keep rising within a check, since a backward step would end it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMicrophoneMeterTest, "Ostrel.Foundation.MicrophoneCheckMeter", OstrelChecks::EditorCheckFlags)

bool FOstrelMicrophoneMeterTest::RunTest(const FString& Parameters)
{
	const TSharedRef<FOstrelFakeMicrophoneState> F = MakeFakeState();
	FOstrelMicrophoneCheckModel M(OstrelMicrophoneChecks::MakeFakeCaptureFactory(F));
	F->Availability = EOstrelMicrophoneAvailability::Ready;
	F->AvailableBytes = 1280;
	F->BytesPerRead = 1280;
	// 16384 / 32768 is 0.5, and a block of equal samples has an RMS equal to the size of one
	// sample. The 1280 bytes hold 640 such samples.
	F->SampleValue = 16384;
	TestTrue(TEXT("Start"), M.Start(10.0, 10.0));

	M.Tick(10.04);
	TestEqual(TEXT("PCM16 half-scale has RMS 0.5"), M.GetLevel(), 0.5f, 0.0001f);
	TestTrue(TEXT("A real sample block is detected"), M.IsInputDetected());
	TestEqual(TEXT("One bounded drain per update"), F->ReadCount, 1);
	TestEqual(TEXT("Read size matches available bounded bytes"), static_cast<int64>(F->LargestReadCapacity), int64(1280));

	// BytesPerRead and SampleValue still describe the old block, so a read made in spite of NoData
	// would lift the level back to 0.5 and raise ReadCount to 2.
	F->Availability = EOstrelMicrophoneAvailability::NoData;
	F->AvailableBytes = 0;
	M.Tick(10.54);
	// Half a second after the block, the level must have dropped from 0.5 to under a twenty-fifth
	// of that without being cut straight to zero.
	TestTrue(TEXT("Meter decays during silence"), M.GetLevel() > 0.0f && M.GetLevel() < 0.02f);
	TestTrue(TEXT("Successful-signal history survives silence"), M.IsInputDetected());
	TestEqual(TEXT("No-data state does not read stale samples"), F->ReadCount, 1);

	F->Availability = EOstrelMicrophoneAvailability::Ready;
	// The largest block used here that is still accepted; the failure test offers 32002 and
	// expects a refusal. LargestReadCapacity keeps the maximum, so it moves from 1280 to 32000.
	F->AvailableBytes = 32000;
	F->BytesPerRead = 32000;
	// The most negative 16-bit value has the magnitude 32768, which gives exactly 1.0, while the
	// largest positive one, 32767, would stay just below it.
	F->SampleValue = -32768;
	M.Tick(10.6);
	TestEqual(TEXT("Full negative PCM16 scale clamps to one"), M.GetLevel(), 1.0f, 0.0001f);
	TestEqual(TEXT("Largest supported block is bounded"), static_cast<int64>(F->LargestReadCapacity), int64(32000));

	M.Stop(EOstrelMicrophoneStopReason::User);
	TestEqual(TEXT("Stopping clears the displayed level"), M.GetLevel(), 0.0f, 0.0001f);
	// No tick follows this start, so the flag that was true in the previous check has to be
	// cleared without the help of new samples.
	M.Start(20.0, 10.0);
	TestFalse(TEXT("New check clears previous signal history"), M.IsInputDetected());
	M.Stop(EOstrelMicrophoneStopReason::User);
	return true;
}

// Covers what keeps a check from starting and what ends it once it runs: the first gives
// Unavailable, the second Failed. One model goes through all the steps after the missing device,
// which also shows that a failed check can be started again.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMicrophoneFailureTest, "Ostrel.Foundation.MicrophoneCheckFailures", OstrelChecks::EditorCheckFlags)

bool FOstrelMicrophoneFailureTest::RunTest(const FString& Parameters)
{
	FOstrelMicrophoneCheckModel Missing(OstrelMicrophoneChecks::MakeMissingDevice());
	TestFalse(TEXT("Missing device cannot start"), Missing.Start(0.0, 10.0));
	TestTrue(TEXT("Missing device is unavailable, not silence"), IsState(Missing, EOstrelMicrophoneCheckState::Unavailable));

	const TSharedRef<FOstrelFakeMicrophoneState> F = MakeFakeState();
	F->bStartSucceeds = false;
	FOstrelMicrophoneCheckModel M(OstrelMicrophoneChecks::MakeFakeCaptureFactory(F));
	TestFalse(TEXT("Denied/busy device cannot start"), M.Start(0.0, 10.0));
	TestTrue(TEXT("Failed open is unavailable"), IsState(M, EOstrelMicrophoneCheckState::Unavailable));
	// The capture had been created before its Start returned false, so the model still owes it a
	// Stop.
	TestEqual(TEXT("Failed start still releases the device"), F->StopCount, 1);
	// Each step below expects its start to succeed, so the refusal has to be lifted first.
	F->bStartSucceeds = true;

	struct FStep
	{
		const TCHAR* Label;
		uint32 AvailableBytes;
		uint32 BytesPerRead;
		bool bReadSucceeds;
		EOstrelMicrophoneAvailability Availability;
	};
	// The first three rows are refused on the query alone. The last three offer a valid 1280 bytes
	// and go wrong in the read: it fails, it claims 1282 bytes where 1280 were offered, or it
	// returns 1279 and ends in half a sample.
	const FStep Steps[] = {
		{TEXT("Device unplug/error"), 0, 0, true, EOstrelMicrophoneAvailability::Failed},
		{TEXT("Oversized device buffer"), 32002, 0, true, EOstrelMicrophoneAvailability::Ready},
		{TEXT("Partial PCM16 available"), 3, 0, true, EOstrelMicrophoneAvailability::Ready},
		{TEXT("Read failure"), 1280, 0, false, EOstrelMicrophoneAvailability::Ready},
		{TEXT("Oversized read result"), 1280, 1282, true, EOstrelMicrophoneAvailability::Ready},
		{TEXT("Partial PCM16 result"), 1280, 1279, true, EOstrelMicrophoneAvailability::Ready},
	};
	for (const FStep& Step : Steps)
	{
		OstrelMicrophoneChecks::DescribeFailureStep(*this, M, *F, Step.Label, Step.AvailableBytes, Step.BytesPerRead, Step.bReadSucceeds, Step.Availability);
	}

	const int32 CreatedBefore = F->CreatedCount;
	// NaN compares false with every number, so an ordinary range test can let it through. The
	// model has to reject it before it calls the factory, as the unchanged CreatedCount shows.
	TestFalse(TEXT("Invalid start clock is rejected before device creation"), M.Start(std::numeric_limits<double>::quiet_NaN(), 10.0));
	TestFalse(TEXT("Invalid duration is rejected"), M.Start(10.0, 0.0));
	TestEqual(TEXT("Invalid time never creates a capture"), F->CreatedCount, CreatedBefore);

	// Undoes the last row of the table; with its odd read size still in place the next tick could
	// fail because of the device and not the clock.
	F->Availability = EOstrelMicrophoneAvailability::NoData;
	F->AvailableBytes = 0;
	M.Start(20.0, 10.0);
	M.Tick(19.0);
	TestTrue(TEXT("Backward monotonic clock stops the check"), IsReason(M, EOstrelMicrophoneStopReason::ClockInvalid));
	TestTrue(TEXT("Backward clock is an error"), IsState(M, EOstrelMicrophoneCheckState::Failed));
	return true;
}

// StopAll is static and is given no model, so it has to find the live ones itself. The test covers
// two running checks, an idle model and one that has been destroyed.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMicrophoneStopAllTest, "Ostrel.Foundation.MicrophoneCheckStopAll", OstrelChecks::EditorCheckFlags)

bool FOstrelMicrophoneStopAllTest::RunTest(const FString& Parameters)
{
	// Each model gets its own state, so a count tells which microphone was released.
	const TSharedRef<FOstrelFakeMicrophoneState> A = MakeFakeState();
	const TSharedRef<FOstrelFakeMicrophoneState> B = MakeFakeState();
	const TSharedRef<FOstrelFakeMicrophoneState> C = MakeFakeState();
	FOstrelMicrophoneCheckModel M1(OstrelMicrophoneChecks::MakeFakeCaptureFactory(A));
	FOstrelMicrophoneCheckModel M2(OstrelMicrophoneChecks::MakeFakeCaptureFactory(B));
	// This model is deliberately not started: a global stop must leave it Idle and must not create
	// a capture for it.
	FOstrelMicrophoneCheckModel M3(OstrelMicrophoneChecks::MakeFakeCaptureFactory(C));
	M1.Start(1.0, 10.0);
	M2.Start(1.0, 10.0);

	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::AppDeactivated);
	TestTrue(TEXT("Application deactivation stops the first check"), IsReason(M1, EOstrelMicrophoneStopReason::AppDeactivated));
	TestTrue(TEXT("Application deactivation stops the second check"), IsReason(M2, EOstrelMicrophoneStopReason::AppDeactivated));
	TestEqual(TEXT("First microphone released"), A->StopCount, 1);
	TestEqual(TEXT("Second microphone released"), B->StopCount, 1);
	TestEqual(TEXT("Global stop never opens an idle microphone"), C->CreatedCount, 0);
	TestTrue(TEXT("Global stop preserves an idle model"), IsState(M3, EOstrelMicrophoneCheckState::Idle));

	// State C can be used again because the idle model made nothing on it; its stop count of 1
	// below belongs to this model alone.
	TSharedPtr<FOstrelMicrophoneCheckModel> M4(MakeShared<FOstrelMicrophoneCheckModel>(OstrelMicrophoneChecks::MakeFakeCaptureFactory(C)));
	// The weak pointer expires once the last strong reference is gone, so it would stay valid if
	// the registration kept the model alive.
	const TWeakPtr<FOstrelMicrophoneCheckModel> Watched(M4);
	M4->Start(1.0, 10.0);
	M4.Reset();
	TestFalse(TEXT("Global weak registry does not retain a destroyed menu"), Watched.IsValid());
	TestEqual(TEXT("Destroyed model releases capture"), C->StopCount, 1);

	// Nothing is running by now, and the registration of the destroyed model must not lead to a
	// second release.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	TestEqual(TEXT("Pruning stale registrations is safe and idempotent"), C->StopCount, 1);
	return true;
}

// Drives real menu widgets while a check runs on a model they are not given, so leaving a page can
// reach it just through a process-wide stop such as StopAll. Each of the four exits uses up one
// capture, hence the expected counts from 1 to 4.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMicrophoneMenuExitTest, "Ostrel.Foundation.MicrophoneCheckMenuExits", OstrelChecks::EditorCheckFlags)

bool FOstrelMicrophoneMenuExitTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	if (!TestTrue(TEXT("Transient menu world exists"), static_cast<bool>(World)))
	{
		return false;
	}
	// Set before the menus are created, since both take this world as their outer.
	World->SetGameInstance(NewObject<UOstrelGameInstance>(GetTransientPackage()));
	const TSharedRef<FOstrelFakeMicrophoneState> F = MakeFakeState();
	FOstrelMicrophoneCheckModel M(OstrelMicrophoneChecks::MakeFakeCaptureFactory(F));
	// Calls the menu's key handler directly, so no viewport or keyboard focus is needed, and
	// returns whether the menu consumed the key.
	const auto PressEscape = [](UUserWidget& Menu) {
		return Menu.NativeOnKeyDown(FGeometry(), FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false)).IsEventHandled();
	};

	UOstrelMainMenu* MainMenu = NewObject<UOstrelMainMenu>(World.Get());
	const TSharedRef<SWidget> MainRoot = MainMenu->RebuildWidget();
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Settings & controls"));
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Sound & chat"));
	// Started once the sound page is open, so that the next navigation is the exit under test.
	TestTrue(TEXT("Start fake check in native Sound settings"), M.Start(10.0, 10.0));
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Graphics"));
	OstrelMicrophoneChecks::DescribeMenuExitStep(*this, M, *F, TEXT("Changing section"), 1);

	// The settings are still open after the change of section, so one click leads back to the
	// sound page. After the return to the overview, further down, the settings have to be opened
	// again first.
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Sound & chat"));
	TestTrue(TEXT("Restart fake check before returning to overview"), M.Start(20.0, 10.0));
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Back to overview"));
	OstrelMicrophoneChecks::DescribeMenuExitStep(*this, M, *F, TEXT("Returning to overview"), 2);

	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Settings & controls"));
	OstrelMenuChecks::ExpectNavigationAction(*this, MainRoot, TEXT("Sound & chat"));
	TestTrue(TEXT("Restart fake check before main-menu Escape"), M.Start(30.0, 10.0));
	TestTrue(TEXT("Main menu handles Escape"), PressEscape(*MainMenu));
	OstrelMicrophoneChecks::DescribeMenuExitStep(*this, M, *F, TEXT("Main-menu Escape"), 3);

	UOstrelPauseMenu* PauseMenu = NewObject<UOstrelPauseMenu>(World.Get());
	PauseMenu->RebuildWidget();
	// No section of the pause menu has been opened here, so closing the menu has to stop the check
	// by itself.
	TestTrue(TEXT("Restart fake check before pause-menu Escape"), M.Start(40.0, 10.0));
	TestTrue(TEXT("Pause menu handles Escape without an owning pawn"), PressEscape(*PauseMenu));
	OstrelMicrophoneChecks::DescribeMenuExitStep(*this, M, *F, TEXT("Pause-menu Escape"), 4);
	World.Destroy();
	return true;
}
