// What a probe client's audit leaves behind when it ends: the console variables it changed put back unless something
// else changed them since, and the water capture's screenshot listener and pending request given up.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"

#include "Core/ConsoleManager.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Ostrel_Grove/Checks/CheckRecorder.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include <gtest/gtest.h>

namespace
{
TEST(OstrelNetworkViewportClientCleanupTest, TheCommandsEndPutsBackTheVariablesItChangedAndLeavesNewerChangesAlone)
{
	TAutoConsoleVariable<int32> Once(TEXT("OstrelTest.ClientAuditOnce"), 1, TEXT("client audit, set once"));
	TAutoConsoleVariable<int32> Twice(TEXT("OstrelTest.ClientAuditTwice"), 3, TEXT("client audit, set twice"));
	TAutoConsoleVariable<int32> Retaken(TEXT("OstrelTest.ClientAuditRetaken"), 0, TEXT("client audit, changed by another since"));
	FCheckRecorder Recorder(TEXT("FClientCleanupRecorder"), OstrelChecks::ClientCheckFlags);
	{
		// The inner block is the point of the test: the command puts the variables back when it is
		// destroyed, so the checks after the closing brace see the state it leaves behind.
		FNetworkViewportClientCommand Command(Recorder, 2);
		EXPECT_TRUE(Command.SetAuditConsoleVariable(TEXT("OstrelTest.ClientAuditOnce"), TEXT("5")));
		EXPECT_TRUE(Command.SetAuditConsoleVariable(TEXT("OstrelTest.ClientAuditTwice"), TEXT("7")));
		// A second change must not replace the remembered starting value. If it did, the end would
		// bring back 7 rather than 3.
		EXPECT_TRUE(Command.SetAuditConsoleVariable(TEXT("OstrelTest.ClientAuditTwice"), TEXT("8")));
		EXPECT_TRUE(Command.SetAuditConsoleVariable(TEXT("OstrelTest.ClientAuditRetaken"), TEXT("4")));
		// An unregistered name is refused by the return value alone; the recorder must still hold
		// no error at the end.
		EXPECT_FALSE(Command.SetAuditConsoleVariable(TEXT("OstrelTest.ClientAuditMissing"), TEXT("1")));
		EXPECT_EQ(Once.GetValueOnGameThread(), 5);
		EXPECT_EQ(Twice.GetValueOnGameThread(), 8);
		// Writing 9 with the set-by bits the variable already has keeps its priority unchanged, so
		// the command can't tell from the priority that someone else wrote. The value no longer
		// being its own 4 is what shows it.
		Retaken->Set(TEXT("9"), static_cast<EConsoleVariableFlags>(Retaken->GetFlags() & ECVF_SetByMask));
	}
	EXPECT_EQ(Once.GetValueOnGameThread(), 1);
	EXPECT_EQ(Twice.GetValueOnGameThread(), 3);
	EXPECT_EQ(Retaken.GetValueOnGameThread(), 9) << "someone else's newer value stays";
	EXPECT_TRUE(Recorder.Errors().IsEmpty());
}

TEST(OstrelNetworkViewportClientCleanupTest, TheCommandsEndUnbindsItsScreenshotListenerAndWithdrawsItsOwnRequest)
{
	// The second pass puts another's request in place of the command's, which must then outlive
	// the command.
	for (const bool bOtherRequestSince : {false, true})
	{
		FCheckRecorder Recorder(TEXT("FClientCleanupRecorder"), OstrelChecks::ClientCheckFlags);
		{
			FNetworkViewportClientCommand Command(Recorder, 2);
			Command.ListenForWaterScreenshots();
			Command.RequestWaterScreenshot();
			ASSERT_TRUE(UGameViewportClient::OnScreenshotCaptured().IsBound());
			ASSERT_TRUE(FScreenshotRequest::IsScreenshotRequested());
			if (bOtherRequestSince)
			{
				FScreenshotRequest::RequestScreenshot(TEXT("/tmp/route/level-bang.png"), false, false);
			}
		}
		// A listener left behind would call into the command that is gone.
		EXPECT_FALSE(UGameViewportClient::OnScreenshotCaptured().IsBound()) << bOtherRequestSince;
		// With no other request the command's own is withdrawn and nothing is pending; with one,
		// the pending request is no longer the command's to cancel.
		EXPECT_EQ(FScreenshotRequest::IsScreenshotRequested(), bOtherRequestSince);
		// The pending request is shared by the whole process, so it is cleared here or the next
		// pass would start with one.
		FScreenshotRequest::Reset();
	}
}

TEST(OstrelNetworkViewportClientCleanupTest, TheCaptureGivesUpOnlyItsOwnScreenshotListenerAndRequest)
{
	const struct
	{
		const char* Name;
		bool bListening;
		bool bOwnRequest;
		// Another screenshot was asked for after the capture's own.
		bool bOtherRequest;
	} Cases[] = {
		{"listening with its request pending", true, true, false},
		{"listening between requests", true, false, false},
		{"its request replaced by another's", true, true, true},
		{"another's request only", false, false, true},
	};
	for (const auto& Case : Cases)
	{
		// The other listener is bound before the capture's own, so a release that cleared the
		// whole delegate would show as a missing delivery.
		int32 OtherDeliveries = 0;
		const FDelegateHandle Other =
			UGameViewportClient::OnScreenshotCaptured().AddLambda([&OtherDeliveries](int32, int32, const TArray<FColor>&) { ++OtherDeliveries; });
		FNetworkViewportWaterCaptureState Water;
		int32 OwnDeliveries = 0;
		if (Case.bListening)
		{
			Water.ScreenshotListener =
				UGameViewportClient::OnScreenshotCaptured().AddLambda([&OwnDeliveries](int32, int32, const TArray<FColor>&) { ++OwnDeliveries; });
		}
		if (Case.bOwnRequest)
		{
			// The state keeps the same path it asks for. In the third case the pending path
			// becomes level-bang.png while the state still holds gameplay-water-03.png, so the two
			// no longer match and the request must stay.
			Water.PendingScreenshot = TEXT("/tmp/water-gameplay/gameplay-water-03.png");
			FScreenshotRequest::RequestScreenshot(Water.PendingScreenshot, false, false);
		}
		if (Case.bOtherRequest)
		{
			FScreenshotRequest::RequestScreenshot(TEXT("/tmp/route/level-bang.png"), false, false);
		}

		// The release also has to cope with nothing of its own to give up, as in the last case,
		// where neither the handle nor the path was set.
		Water.ReleaseScreenshotClaims();
		EXPECT_FALSE(Water.ScreenshotListener.IsValid()) << Case.Name;
		EXPECT_TRUE(Water.PendingScreenshot.IsEmpty()) << Case.Name;
		EXPECT_EQ(FScreenshotRequest::IsScreenshotRequested(), Case.bOtherRequest) << Case.Name;
		if (Case.bOtherRequest)
		{
			EXPECT_EQ(FScreenshotRequest::GetFilename().ToUtf8(), "/tmp/route/level-bang.png") << Case.Name;
		}
		// The listeners only count calls, so an empty pixel array is enough despite the 4 by 4
		// size. One broadcast shows both that the capture's listener is gone and that the other is
		// still bound.
		UGameViewportClient::OnScreenshotCaptured().Broadcast(4, 4, TArray<FColor>());
		EXPECT_EQ(OwnDeliveries, 0) << Case.Name;
		EXPECT_EQ(OtherDeliveries, 1) << Case.Name << ": another listener stays bound";

		// This lambda holds a reference to a counter that ends with the pass, while the delegate
		// lives on, so it must be unbound before the next pass.
		UGameViewportClient::OnScreenshotCaptured().Remove(Other);
		FScreenshotRequest::Reset();
	}
}
} // namespace
