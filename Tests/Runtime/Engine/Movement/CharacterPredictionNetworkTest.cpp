#include "Runtime/Engine/Movement/CharacterPredictionTestTypes.h"
#include "Runtime/Engine/Replication/ReplicationTestSupport.h"

#include "Core/ConsoleManager.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

namespace
{
constexpr double FrameTime = 0.01;

// One pawn controlled by the first client ("owner"), seen by a second client ("observer"), on a floor of boxes that
// every world builds for itself (top face at Z = 0), over a network with 100 ms delay and 5% loss.
class FCharacterPredictionNetworkTest : public FReplicationTest
{
protected:
	FCharacterPredictionNetworkTest() = default;
	explicit FCharacterPredictionNetworkTest(uint64 NetworkSeed) : FReplicationTest(NetworkSeed) {}

	void SetUp() override
	{
		FReplicationTest::SetUp();
		Owner = &AddClient(FString(), TEXT("owner"));
		Observer = &AddClient(FString(), TEXT("observer"));
		SpawnGround();
		const FVector Start(0.0, 0.0, 96.0 + UCharacterMovementComponent::MAX_FLOOR_DIST - 0.2);
		ServerPawn = ServerWorld->SpawnActor<APredictionTestCharacter>(Start, FRotator::ZeroRotator);
		ASSERT_NE(ServerPawn, nullptr);
		ServerController(0)->Possess(ServerPawn);
		ASSERT_TRUE(RunUntil(
			[this]
			{
				OwnerPawn = ClientCopy<APredictionTestCharacter>(*Owner, ServerPawn);
				ObserverPawn = ClientCopy<APredictionTestCharacter>(*Observer, ServerPawn);
				return OwnerPawn && ObserverPawn && OwnerPawn->GetLocalRole() == ROLE_AutonomousProxy && OwnerPawn->IsLocallyControlled();
			},
			3.0));
		ASSERT_EQ(ObserverPawn->GetLocalRole(), ROLE_SimulatedProxy);
		Network.SetConditions(BadNetwork());
	}

	static FLoopbackConditions BadNetwork()
	{
		FLoopbackConditions Bad = LateNetwork();
		Bad.LossRate = 0.05;
		return Bad;
	}
	static FLoopbackConditions LateNetwork()
	{
		FLoopbackConditions Late;
		Late.Delay = 0.1;
		return Late;
	}

	// What the pawn stands on, under its start.
	virtual void SpawnGround()
	{
		for (UWorld* World : {ServerWorld, Owner->World, Observer->World})
		{
			SpawnFloor(World);
		}
	}

	static void SpawnFloor(UWorld* World)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
		Box->SetRelativeLocation_Direct(FVector(0.0, 0.0, -20.0));
		Actor->SetRootComponent(Box);
		Box->RegisterComponent();
		Box->SetBoxExtent(FVector(5000.0, 5000.0, 20.0));
	}

	// Ticks every world for Seconds, giving the owning pawn the input Script returns for each elapsed time.
	void Drive(double Seconds, const std::function<FVector(double)>& Script, const std::function<void()>& EachFrame = nullptr)
	{
		for (double Elapsed = 0.0; Elapsed < Seconds - 1.0e-9; Elapsed += FrameTime)
		{
			const FVector Input = Script(Elapsed);
			if (!Input.IsZero())
			{
				OwnerPawn->AddMovementInput(Input, 1.0f);
			}
			TickOnce(FrameTime);
			if (EachFrame)
			{
				EachFrame();
			}
		}
	}

	// Walks forward, right, diagonally back and stops: every turn changes the input, so old moves matter.
	static FVector WalkingScript(double Time)
	{
		if (Time < 1.0)
		{
			return FVector(1.0, 0.0, 0.0);
		}
		if (Time < 1.6)
		{
			return FVector(0.0, 1.0, 0.0);
		}
		if (Time < 2.4)
		{
			return FVector(-1.0, 1.0, 0.0).GetSafeNormal();
		}
		return FVector::ZeroVector;
	}

	// Settles with no input until every move is answered.
	void Settle()
	{
		Drive(1.5, [](double) { return FVector::ZeroVector; });
	}

	FClient* Owner = nullptr;
	FClient* Observer = nullptr;
	APredictionTestCharacter* ServerPawn = nullptr;
	APredictionTestCharacter* OwnerPawn = nullptr;
	APredictionTestCharacter* ObserverPawn = nullptr;
};
} // namespace

TEST_F(FCharacterPredictionNetworkTest, PredictedWalkEndsWhereTheServerHasItAfterReplayedCorrections)
{
	const FVector Start = ServerPawn->GetActorLocation();
	UPredictionTestMovement* OwnerMovement = OwnerPawn->GetTestMovement();
	int32 AdjustmentsBeforeShove = 0;
	Drive(2.4, WalkingScript,
		[&]
		{
			// Half way the server alone pushes the pawn aside: only a correction can tell the client.
			if (AdjustmentsBeforeShove == 0 && OwnerPawn->GetActorLocation().X > 250.0)
			{
				AdjustmentsBeforeShove = OwnerMovement->NumAdjustments + 1;
				ServerPawn->SetActorLocation(ServerPawn->GetActorLocation() + FVector(0.0, 40.0, 0.0));
			}
		});
	ASSERT_GT(AdjustmentsBeforeShove, 0);
	// Each machine's floor is its own, made at run time: not a base the server could resolve, so none was sent.
	ASSERT_NE(OwnerPawn->GetMovementBase(), nullptr);
	EXPECT_TRUE(OwnerPawn->GetMovementBase()->IsMovable());
	EXPECT_FALSE(ServerPawn->GetTestMovement()->bLastReceivedRelativeToBase);
	EXPECT_EQ(ServerPawn->GetTestMovement()->LastReceivedMoveBase.Get(), nullptr);
	// Right after the script the client is ahead of the late server: it predicts instead of waiting.
	EXPECT_GT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 5.0);
	Settle();

	const FVector ServerEnd = ServerPawn->GetActorLocation();
	EXPECT_GT(FVector::Dist2D(Start, ServerEnd), 500.0) << "the pawn walked";
	EXPECT_EQ(ServerPawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerEnd), 1.0)
		<< OwnerPawn->GetActorLocation().ToString().ToUtf8() << " vs " << ServerEnd.ToString().ToUtf8();
	EXPECT_GE(OwnerMovement->NumAdjustments, AdjustmentsBeforeShove) << "the shove was corrected";
	EXPECT_GT(OwnerMovement->NumReplays, 0);
	EXPECT_GT(OwnerMovement->NumReplayedMoves, OwnerMovement->NumReplays) << "corrections replay the moves made since";
	EXPECT_GT(Network.GetDatagramsDropped(), 0);
	// Answers keep up: only the moves of about one round trip wait for acknowledgement.
	const FNetworkPredictionData_Client_Character* ClientData = OwnerMovement->GetPredictionData_Client_Character();
	ASSERT_TRUE(ClientData->LastAckedMove.IsValid());
	EXPECT_LT(ClientData->CurrentTimeStamp - ClientData->LastAckedMove->TimeStamp, 0.35f);
}

TEST_F(FCharacterPredictionNetworkTest, PredictionStaysInStepOverAJitteryReorderingNetwork)
{
	FLoopbackConditions Worse;
	Worse.Delay = 0.1;
	Worse.Jitter = 0.03;
	Worse.LossRate = 0.05;
	Worse.DuplicateRate = 0.1;
	Worse.ReorderRate = 0.1;
	Network.SetConditions(Worse);
	Drive(2.4, WalkingScript);
	Settle();
	EXPECT_GT(FVector::Dist2D(FVector::ZeroVector, ServerPawn->GetActorLocation()), 500.0);
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0);
	EXPECT_EQ(ServerPawn->GetTestMovement()->GetPredictionData_Server_Character()->NumTimeDiscrepancyViolations, 0)
		<< "an honest client over a jittery network is never cut";
}

TEST_F(FCharacterPredictionNetworkTest, SimulatedProxyMeshFollowsWithoutJumpsBeyondTheCharacterSpeed)
{
	USkeletalMeshComponent* ObserverMesh = ObserverPawn->GetMesh();
	ASSERT_NE(ObserverMesh, nullptr);
	// Where the mesh sits on a copy that never smooths.
	const FVector MeshRelative = ServerPawn->GetMesh()->GetRelativeLocation();
	const double Allowed = ObserverPawn->GetCharacterMovement()->MaxWalkSpeed * FrameTime + 0.01;
	FVector LastMesh = ObserverMesh->GetComponentLocation();
	FVector LastCapsule = ObserverPawn->GetActorLocation();
	double LargestMeshStep = 0.0;
	double LargestCapsuleStep = 0.0;
	bool bShoved = false;
	const auto Track = [&]
	{
		if (!bShoved && ServerPawn->GetActorLocation().X > 300.0)
		{
			bShoved = true;
			ServerPawn->SetActorLocation(ServerPawn->GetActorLocation() + FVector(0.0, 60.0, 0.0));
		}
		const FVector Mesh = ObserverMesh->GetComponentLocation();
		const FVector Capsule = ObserverPawn->GetActorLocation();
		LargestMeshStep = FMath::Max(LargestMeshStep, FVector::Dist(Mesh, LastMesh));
		LargestCapsuleStep = FMath::Max(LargestCapsuleStep, FVector::Dist(Capsule, LastCapsule));
		LastMesh = Mesh;
		LastCapsule = Capsule;
	};
	Drive(2.4, WalkingScript, Track);
	Drive(1.5, [](double) { return FVector::ZeroVector; }, Track);

	ASSERT_TRUE(bShoved);
	EXPECT_LE(LargestMeshStep, Allowed);
	// The replicated capsule itself jumps (the shove, and bursts after lost packets); the mesh hides it.
	EXPECT_GT(LargestCapsuleStep, Allowed);
	EXPECT_LT(FVector::Dist(ObserverPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0);
	EXPECT_TRUE(ObserverPawn->GetCharacterMovement()->bNetworkSmoothingComplete);
	EXPECT_LT(FVector::Dist(ObserverMesh->GetRelativeLocation(), MeshRelative), 1.0e-6);
}

TEST_F(FCharacterPredictionNetworkTest, SubclassFieldAndCustomFlagReachTheServerAndComeBackInTheResponse)
{
	UPredictionTestMovement* OwnerMovement = OwnerPawn->GetTestMovement();
	UPredictionTestMovement* ServerMovement = ServerPawn->GetTestMovement();
	ServerMovement->RequiredMoveToken = 7;
	OwnerMovement->MoveToken = 7;
	OwnerMovement->bWantsToSprint = true;
	const FVector Start = ServerPawn->GetActorLocation();
	Drive(1.0, [](double) { return FVector(1.0, 0.0, 0.0); });
	Settle();

	EXPECT_EQ(ServerMovement->LastReceivedMoveToken, 7);
	EXPECT_TRUE(ServerMovement->bLastReceivedSprint);
	EXPECT_EQ(OwnerMovement->LastResponseMoveToken, 7);
	EXPECT_TRUE(OwnerMovement->bLastResponseSprint);
	// The flag really changed the server's simulation: a second of sprint covers more than walking could.
	EXPECT_GT(ServerPawn->GetActorLocation().X - Start.X, ServerMovement->MaxWalkSpeed * 1.2);
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0);
}

TEST_F(FCharacterPredictionNetworkTest, MovesTheSubclassRefusesAreDroppedWithoutMovingTheServerPawn)
{
	UPredictionTestMovement* OwnerMovement = OwnerPawn->GetTestMovement();
	UPredictionTestMovement* ServerMovement = ServerPawn->GetTestMovement();
	Settle();
	ServerMovement->RequiredMoveToken = 5;
	OwnerMovement->MoveToken = 4;
	const FVector Before = ServerPawn->GetActorLocation();
	const float ClientTimeStampBefore = ServerMovement->GetPredictionData_Server_Character()->CurrentClientTimeStamp;
	Drive(1.0, [](double) { return FVector(0.0, 1.0, 0.0); });
	Drive(0.5, [](double) { return FVector::ZeroVector; });

	EXPECT_GT(ServerMovement->NumRefusedMoves, 0);
	EXPECT_EQ(ServerPawn->GetActorLocation(), Before);
	EXPECT_EQ(ServerMovement->GetPredictionData_Server_Character()->CurrentClientTimeStamp, ClientTimeStampBefore);
	EXPECT_GT(OwnerPawn->GetActorLocation().Y - Before.Y, 100.0) << "the client predicted the refused moves";

	// Once its moves carry the expected token again, the server corrects the client back to where it kept the pawn.
	OwnerMovement->MoveToken = 5;
	Settle();
	EXPECT_LT(FVector::Dist(ServerPawn->GetActorLocation(), Before), 1.0);
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0);
}

TEST_F(FCharacterPredictionNetworkTest, UnpackedMovesKeepTheClientWithTheServerWhenPackingIsOff)
{
	IConsoleVariable* Packed = IConsoleManager::Get().RegisterConsoleVariable(TEXT("p.NetUsePackedMovementRPCs"), 1, TEXT("Packed moves."));
	ASSERT_NE(Packed, nullptr);
	Packed->Set(0);
	// A plain character: the test subclass accepts only its own packed records.
	ACharacter* Server = ServerWorld->SpawnActor<ACharacter>(FVector(500.0, 500.0, 96.0 + UCharacterMovementComponent::MAX_FLOOR_DIST - 0.2), FRotator::ZeroRotator);
	ASSERT_NE(Server, nullptr);
	EXPECT_TRUE(Server->IsReplicatingMovement());
	ServerController(0)->Possess(Server);
	ACharacter* Client = nullptr;
	ASSERT_TRUE(RunUntil(
		[&]
		{
			Client = ClientCopy<ACharacter>(*Owner, Server);
			return Client && Client->IsLocallyControlled();
		},
		3.0));
	const FVector Start = Server->GetActorLocation();
	for (int32 Frame = 0; Frame < 240; ++Frame)
	{
		if (Frame < 150)
		{
			Client->AddMovementInput(Frame < 80 ? FVector(0.0, -1.0, 0.0) : FVector(1.0, 0.0, 0.0), 1.0f);
		}
		TickOnce(FrameTime);
	}
	Packed->Set(1);

	EXPECT_GT(FVector::Dist2D(Start, Server->GetActorLocation()), 300.0);
	EXPECT_LT(FVector::Dist(Client->GetActorLocation(), Server->GetActorLocation()), 1.0);
}

namespace
{
// The pawn rides a replicated platform that the server moves under it; each client sees the platform late. The
// parameter says whether moves travel packed or as the unpacked calls; both must name the platform.
class FCharacterPredictionOnPlatformTest : public FCharacterPredictionNetworkTest, public ::testing::WithParamInterface<std::tuple<bool, uint64>>
{
protected:
	FCharacterPredictionOnPlatformTest() : FCharacterPredictionNetworkTest(std::get<1>(GetParam())) {}

	void SetUp() override
	{
		PackedMoves = IConsoleManager::Get().RegisterConsoleVariable(TEXT("p.NetUsePackedMovementRPCs"), 1, TEXT("Packed moves."));
		ASSERT_NE(PackedMoves, nullptr);
		PackedMoves->Set(std::get<0>(GetParam()) ? 1 : 0);
		FCharacterPredictionNetworkTest::SetUp();
		ServerPawn->GetTestMovement()->bAcceptUnpackedMoves = true;
	}

	void TearDown() override
	{
		FCharacterPredictionNetworkTest::TearDown();
		PackedMoves->Set(1);
	}

	void SpawnGround() override
	{
		ServerPlatform = ServerWorld->SpawnActor<APredictionTestPlatform>(FVector(0.0, 0.0, -20.0), FRotator::ZeroRotator);
		ASSERT_NE(ServerPlatform, nullptr);
		ASSERT_TRUE(RunUntil([this] { return ClientCopy<APredictionTestPlatform>(*Owner, ServerPlatform) != nullptr; }, 3.0));
		OwnerPlatform = ClientCopy<APredictionTestPlatform>(*Owner, ServerPlatform);
	}

	// The server carries the platform along X and back, so it never stands still while the pawn walks.
	void MovePlatform(double Time)
	{
		const double X = 150.0 * std::sin(Time * 1.3) + 60.0 * Time;
		ServerPlatform->SetActorLocation(FVector(X, 0.0, -20.0));
	}

	APredictionTestPlatform* ServerPlatform = nullptr;
	APredictionTestPlatform* OwnerPlatform = nullptr;
	IConsoleVariable* PackedMoves = nullptr;
};
} // namespace

// Every loss pattern of the network must pass, not only the ones the moves happen to survive.
INSTANTIATE_TEST_SUITE_P(MoveFormsAndLosses, FCharacterPredictionOnPlatformTest,
	::testing::Combine(::testing::Values(true, false), ::testing::Range<uint64>(1, 11)),
	[](const ::testing::TestParamInfo<std::tuple<bool, uint64>>& Info)
	{ return std::string(std::get<0>(Info.param) ? "Packed" : "Unpacked") + "Seed" + std::to_string(std::get<1>(Info.param)); });

TEST_P(FCharacterPredictionOnPlatformTest, PawnRidingAMovingPlatformEndsOnTheServersSpotWithoutLastingCorrections)
{
	UPredictionTestMovement* OwnerMovement = OwnerPawn->GetTestMovement();
	UPredictionTestMovement* ServerMovement = ServerPawn->GetTestMovement();
	double Time = 0.0;
	const auto Carry = [&]
	{
		Time += FrameTime;
		MovePlatform(Time);
	};
	// Late but without loss first: whatever the client predicts on its late copy of the platform must be right. A
	// lost move while the speed changes is corrected on a moving platform as on any floor (the server spreads the
	// next move's input over both times), so loss comes second.
	Network.SetConditions(LateNetwork());
	// Standing first: the pawn's place on the platform it first sees late is corrected once.
	Drive(1.0, [](double) { return FVector::ZeroVector; }, Carry);
	ASSERT_EQ(OwnerPawn->GetMovementBase(), OwnerPlatform->GetDeck());
	ASSERT_EQ(ServerPawn->GetMovementBase(), ServerPlatform->GetDeck());
	const int32 AdjustmentsBeforeWalk = OwnerMovement->NumAdjustments;
	const FVector StartOnPlatform = ServerPawn->GetActorLocation() - ServerPlatform->GetActorLocation();

	Drive(2.4, WalkingScript, Carry);
	EXPECT_EQ(ServerMovement->LastReceivedMoveBase.Get(), ServerPlatform->GetDeck()) << "the client named the platform";
	EXPECT_TRUE(ServerMovement->bLastReceivedRelativeToBase);
	// Still riding while every move is answered.
	Drive(1.5, [](double) { return FVector::ZeroVector; }, Carry);

	EXPECT_EQ(OwnerMovement->NumAdjustments, AdjustmentsBeforeWalk) << "walking on the moving platform needed no correction";
	const FVector ServerOnPlatform = ServerPawn->GetActorLocation() - ServerPlatform->GetActorLocation();
	EXPECT_GT(FVector::Dist2D(StartOnPlatform, ServerOnPlatform), 500.0) << "the pawn walked on the platform";
	EXPECT_EQ(ServerPawn->GetMovementBase(), ServerPlatform->GetDeck());
	EXPECT_EQ(OwnerPawn->GetMovementBase(), OwnerPlatform->GetDeck());

	// The same walk over the lossy network: once the pawn rests and the answers in flight are in, riding on needs no
	// further correction.
	Network.SetConditions(BadNetwork());
	const int64 DroppedBeforeLossyWalk = Network.GetDatagramsDropped();
	Drive(2.4, WalkingScript, Carry);
	Drive(0.6, [](double) { return FVector::ZeroVector; }, Carry);
	const int32 AdjustmentsAtRest = OwnerMovement->NumAdjustments;
	Drive(1.5, [](double) { return FVector::ZeroVector; }, Carry);
	EXPECT_EQ(OwnerMovement->NumAdjustments, AdjustmentsAtRest) << "riding at rest after the lossy walk needed no correction";
	EXPECT_GT(Network.GetDatagramsDropped(), DroppedBeforeLossyWalk);
	EXPECT_EQ(OwnerPawn->GetMovementBase(), OwnerPlatform->GetDeck());

	// Once the platform stops and its last place reaches the client, the two agree in the world too.
	Settle();
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0)
		<< OwnerPawn->GetActorLocation().ToString().ToUtf8() << " vs " << ServerPawn->GetActorLocation().ToString().ToUtf8();
	EXPECT_EQ(OwnerMovement->NumAdjustments, AdjustmentsAtRest);
}

TEST_P(FCharacterPredictionOnPlatformTest, CorrectionOnAMovingPlatformLandsTheClientOnItsOwnCopyOfThePlatform)
{
	UPredictionTestMovement* OwnerMovement = OwnerPawn->GetTestMovement();
	double Time = 0.0;
	bool bShoved = false;
	int32 AdjustmentsBeforeShove = 0;
	const auto CarryAndShove = [&]
	{
		Time += FrameTime;
		MovePlatform(Time);
		// The server alone pushes the pawn along the platform: only a correction can tell the client.
		if (!bShoved && Time > 2.0)
		{
			bShoved = true;
			AdjustmentsBeforeShove = OwnerMovement->NumAdjustments;
			ServerPawn->SetActorLocation(ServerPawn->GetActorLocation() + FVector(0.0, 40.0, 0.0));
		}
	};
	Drive(1.0, [](double) { return FVector::ZeroVector; }, CarryAndShove);
	Drive(2.4, WalkingScript, CarryAndShove);
	ASSERT_TRUE(bShoved);
	EXPECT_GT(OwnerMovement->NumAdjustments, AdjustmentsBeforeShove) << "the shove was corrected";
	// The pawn comes to rest first: a move lost while it still brakes is corrected as on any floor.
	Drive(0.6, [](double) { return FVector::ZeroVector; }, CarryAndShove);
	const int32 AdjustmentsAfterWalk = OwnerMovement->NumAdjustments;

	// Riding on: a correction placed in the world would sit off the late copy of the platform and be corrected again.
	Drive(1.5, [](double) { return FVector::ZeroVector; }, CarryAndShove);
	EXPECT_EQ(OwnerMovement->NumAdjustments, AdjustmentsAfterWalk);
	EXPECT_EQ(OwnerPawn->GetMovementBase(), OwnerPlatform->GetDeck());
	// The place on the platform as of each side's last move (the server carries the pawn only when moves arrive).
	EXPECT_LT(FVector::Dist(OwnerPawn->GetBasedMovement().Location, ServerPawn->GetBasedMovement().Location), 1.0);
	EXPECT_GT(FVector::Dist(OwnerPlatform->GetActorLocation(), ServerPlatform->GetActorLocation()), 1.0) << "the client's platform lags";

	Settle();
	EXPECT_LT(FVector::Dist(OwnerPawn->GetActorLocation(), ServerPawn->GetActorLocation()), 1.0);
}
