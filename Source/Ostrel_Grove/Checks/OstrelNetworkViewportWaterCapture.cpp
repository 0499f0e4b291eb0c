#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterCapture.h"

#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"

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
	Report->SetNumberField(TEXT("one_time_client_yaw_pitch_setups"), bSetUp ? 1 : 0);
	Report->SetBoolField(TEXT("per_frame_camera_or_pawn_placement"), false);
	Report->SetBoolField(TEXT("gpu_profile_requested"), bGPUProfileRequested);
	Report->SetBoolField(TEXT("gpu_branch_proven_by_request_alone"), false);
	Report->SetNumberField(TEXT("warmup_distinct_game_updates"), DistinctUpdates);
	Report->SetNumberField(TEXT("warmup_engine_frames"), WarmupEngineFrames);
	Report->SetNumberField(TEXT("samples"), Samples.Num());
	Report->SetNumberField(TEXT("sample_cap"), SampleCap);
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
	if (CaptureFolder.IsEmpty() || !bFolderClaimed)
	{
		return false;
	}
	return OstrelNetworkViewportAudit::WriteCoordinationJson(
		CaptureFolder + TEXT("/verification.json"), MakeVerification(bComplete, Failure));
}

TSharedRef<FJsonObject> FNetworkViewportWaterCaptureState::MakeFinishedReceipt()
{
	TSharedRef<FJsonObject> Receipt = MakeShared<FJsonObject>();
	Receipt->SetBoolField(TEXT("complete"), true);
	Receipt->SetNumberField(TEXT("samples"), SampleCap);
	return Receipt;
}
