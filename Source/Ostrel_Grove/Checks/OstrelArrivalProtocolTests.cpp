// The three-message level arrival and the arrival fence every movement message carries, driven through the real
// generator, pawn, controller and movement component in a server world and an owning-client world.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/ConsoleManager.h"
#include "Core/PlatformTime.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Core/Serialization/MemoryReader.h"
#include "Core/Serialization/MemoryWriter.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Movement/NetworkPredictionData_Client_Character.h"
#include "Engine/Movement/NetworkPredictionData_Server_Character.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

namespace OstrelTestSupport
{
// A registered box of the generator that blocks everything and sends no overlap events.
UBoxComponent* AddBlockingBox(AOstrelLevelGenerator& Generator, const FVector& Centre, const FVector& HalfExtents)
{
	// Registered last, so extent, place and collision profile are already set when the component
	// enters the world.
	UBoxComponent* Box = NewObject<UBoxComponent>(&Generator);
	Box->SetupAttachment(Generator.GetRootComponent());
	Box->SetBoxExtent(HalfExtents);
	Box->SetWorldLocation(Centre);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->SetGenerateOverlapEvents(false);
	Box->RegisterComponent();
	return Box;
}

FOstrelPendingArrival* FindPendingArrival(AOstrelLevelGenerator& Generator, APawn* Pawn)
{
	// The result points into the generator's own container and is null without a record. Adding
	// another pawn can move the entries, so the checks look the record up again instead of keeping
	// the pointer.
	return Generator.PendingArrivals.Find(TWeakObjectPtr<APawn>(Pawn));
}
} // namespace OstrelTestSupport

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelArrivalProtocolTest, "Ostrel.Foundation.ArrivalProtocol", OstrelChecks::EditorCheckFlags)

namespace
{
// This is 2^29 - 1 and needs 29 bits, so a codec that kept only the low byte or two would fail the
// round trip.
constexpr uint32 MultiByteEpoch = 536870911u;

bool SameTransform(const FTransform& A, const FTransform& B)
{
	// A quaternion and its negation are the same rotation, so (0, 0, 0, 1) and (0, 0, 0, -1) must
	// compare equal. Scale is not compared.
	const FQuat QA = A.GetRotation();
	const FQuat QB = B.GetRotation();
	const bool bSameRotation = (std::fabs(QA.X - QB.X) <= 0.0001 && std::fabs(QA.Y - QB.Y) <= 0.0001 && std::fabs(QA.Z - QB.Z) <= 0.0001
								   && std::fabs(QA.W - QB.W) <= 0.0001)
							   || (std::fabs(QA.X + QB.X) <= 0.0001 && std::fabs(QA.Y + QB.Y) <= 0.0001 && std::fabs(QA.Z + QB.Z) <= 0.0001
								   && std::fabs(QA.W + QB.W) <= 0.0001);
	return A.GetLocation().Equals(B.GetLocation(), 0.0001) && bSameRotation;
}

bool SameRotator(const FRotator& A, const FRotator& B)
{
	// Normalising the difference handles the wrap: 350 against -10 gives 360, which becomes 0.
	return std::fabs(FRotator::NormalizeAxis(A.Pitch - B.Pitch)) <= 0.0001 && std::fabs(FRotator::NormalizeAxis(A.Yaw - B.Yaw)) <= 0.0001
		   && std::fabs(FRotator::NormalizeAxis(A.Roll - B.Roll)) <= 0.0001;
}

FOstrelCharacterNetworkMoveData MakeFencedMove(const FGuid& Instance)
{
	// The values differ from field to field, so swapped fields would show. 12.5 has an exact float
	// form, which lets the timestamp be compared without tolerance.
	FOstrelCharacterNetworkMoveData Move;
	Move.NetworkMoveType = ENetworkMoveType::NewMove;
	Move.TimeStamp = 12.5f;
	Move.Acceleration = FVector(1.0, 2.0, 3.0);
	Move.Location = FVector(40.0, 50.0, 60.0);
	Move.ControlRotation = FRotator(0.0, 90.0, 0.0);
	Move.CompressedMoveFlags = 2;
	Move.MovementMode = 0;
	Move.ArrivalFence = FOstrelArrivalFence{Instance, MultiByteEpoch};
	return Move;
}

void MakeFencedCorrection(FOstrelCharacterMoveResponseDataContainer& Response, const FGuid& Instance)
{
	Response.ClientAdjustment = FCharacterMoveResponseData();
	Response.ClientAdjustment.TimeStamp = 12.5f;
	Response.ClientAdjustment.DeltaTime = 0.0f;
	Response.ClientAdjustment.NewLoc = FVector(70.0, 80.0, 90.0);
	Response.ClientAdjustment.NewVel = FVector(1.0, 2.0, 3.0);
	// Marks a correction rather than a plain acknowledgement, so that the position is part of what
	// is serialised.
	Response.ClientAdjustment.bAckGoodMove = false;
	Response.ArrivalFence = FOstrelArrivalFence{Instance, MultiByteEpoch};
}

// A console variable set for a scope and put back at its end.
class FScopedConsoleValue
{
public:
	// The old value is saved as text in the initialiser list, before the body overwrites it.
	FScopedConsoleValue(IConsoleVariable& InVariable, int32 Value) : Variable(InVariable), Previous(InVariable.GetString())
	{
		Variable.Set(*FString::FromInt(Value));
	}
	// Runs on early returns too. The object holds a reference, so the variable must outlive the
	// scope.
	~FScopedConsoleValue() { Variable.Set(*Previous); }

private:
	IConsoleVariable& Variable;
	FString Previous;
};

AOstrelPlayer* SpawnPossessedPlayer(UWorld& World, AOstrelLevelGenerator& Generator, const FVector& Location, APlayerController*& OutController)
{
	AOstrelPlayer* Pawn = World.SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Location, FRotator::ZeroRotator);
	OutController = Cast<APlayerController>(World.SpawnActor(APlayerController::StaticClass()));
	// On failure the out parameter may still hold a controller; the null result is what callers go
	// by.
	if (!Pawn || !OutController)
	{
		return nullptr;
	}
	OutController->Possess(Pawn);
	Pawn->LevelGenerator = &Generator;
	// Starts from a known mode, so a later MOVE_None or return to walking can be put down to the
	// arrival code.
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	return Pawn;
}
} // namespace

// Runs both halves in order, because the owner's half is fed the commit the server's half
// produced. No network joins the two worlds: each message is delivered by calling its handler.
// Missing fixtures end the run at once, since later steps dereference them; ordinary checks record
// a failure and go on.
bool FOstrelArrivalProtocolTest::RunTest(const FString& Parameters)
{
	using namespace OstrelChecks;
	using namespace OstrelTestSupport;

	// The native pawn has none of the authored input actions.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);

	// ---- The authority's side ----
	FCheckWorld ServerWorld(true);
	if (!TestNotNull(TEXT("Server arrival fixture world"), ServerWorld.Get()))
	{
		return false;
	}
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("ArrivalProtocolTheme"));
	Theme->LevelId = EOstrelLevelId::LevelFun;
	AOstrelLevelGenerator* Server = SpawnGenerator(ServerWorld, Theme);
	// The client generator and its layer get the same seed further down, so both halves describe
	// one world.
	Server->WorldSeed = 777;
	Server->bWorldSeedReady = true;
	APlayerController* FirstController = nullptr;
	AOstrelPlayer* First = SpawnPossessedPlayer(*ServerWorld.Get(), *Server, FVector(0.0, 0.0, 98.0), FirstController);
	// Null both when the spawn failed and when the pawn has another movement class, so the one
	// check below covers both.
	UOstrelCharacterMovement* Movement = First ? Cast<UOstrelCharacterMovement>(First->GetMovementComponent()) : nullptr;
	if (!TestNotNull(TEXT("Authoritative custom movement"), Movement))
	{
		return false;
	}
	Server->RegisterPlayerPawn(First);
	TestTrue(TEXT("Authoritative arrival creates one immutable per-player identity"), Server->BeginPlayerArrival(First));
	// Copied by value: a later arrival replaces the one in the theme state, and the old identity
	// is needed to play delayed messages.
	const FOstrelArrivalCommit FirstCommit = Server->GetPlayerThemeState(First)->Arrival;
	const FGuid Instance = FirstCommit.Identity.Instance;

	// The fence through memory archives.
	{
		FOstrelCharacterNetworkMoveData Move = MakeFencedMove(Instance);
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		// The same Serialize writes and reads; the archive it is given decides the direction.
		TestTrue(TEXT("Custom move serializes through a real memory archive"), Move.Serialize(*Movement, Writer, nullptr, ENetworkMoveType::NewMove));
		FMemoryReader Reader(Bytes);
		FOstrelCharacterNetworkMoveData Read;
		TestTrue(TEXT("Custom move deserializes through a real memory archive"), Read.Serialize(*Movement, Reader, nullptr, ENetworkMoveType::NewMove));
		TestTrue(TEXT("Move archive preserves the complete arrival GUID and multi-byte epoch"), Read.ArrivalFence == Move.ArrivalFence);
		// The location is allowed 0.01 of rounding, while timestamp and flags must come back
		// exactly.
		TestTrue(TEXT("Move archive preserves stock movement fields alongside the fence"),
			FVector(Read.Location).Equals(FVector(Move.Location), 0.01) && Read.TimeStamp == Move.TimeStamp
				&& Read.CompressedMoveFlags == Move.CompressedMoveFlags);

		FOstrelCharacterMoveResponseDataContainer Response;
		MakeFencedCorrection(Response, Instance);
		TArray<uint8> ResponseBytes;
		FMemoryWriter ResponseWriter(ResponseBytes);
		Response.Serialize(*Movement, ResponseWriter, nullptr);
		FMemoryReader ResponseReader(ResponseBytes);
		FOstrelCharacterMoveResponseDataContainer ReadResponse;
		ReadResponse.Serialize(*Movement, ResponseReader, nullptr);
		TestTrue(TEXT("Response archive preserves the complete arrival GUID and multi-byte epoch"), ReadResponse.ArrivalFence == Response.ArrivalFence);
		TestTrue(TEXT("Response archive preserves stock correction fields alongside the fence"),
			FVector(ReadResponse.ClientAdjustment.NewLoc).Equals(FVector(70.0, 80.0, 90.0), 0.01) && ReadResponse.ClientAdjustment.TimeStamp == 12.5f);
	}

	// The fence through network bit streams, whole and cut short.
	FBitWriter MoveBits(2048, false);
	// Both streams live outside the block because the truncation checks further down read the same
	// bits again. They hold 2048 bits and may not grow, so a payload that is too large shows up as
	// an error.
	FBitWriter ResponseBits(2048, false);
	{
		FOstrelCharacterNetworkMoveData Move = MakeFencedMove(Instance);
		TestTrue(TEXT("Network move codec preserves its identity and consumes exactly its payload"),
			Move.Serialize(*Movement, MoveBits, nullptr, ENetworkMoveType::NewMove) && !MoveBits.IsError());
		// The length is given in bits, not whole bytes, so the position check below can notice a
		// single bit too many or too few.
		FBitReader Reader(MoveBits.GetData(), MoveBits.GetNumBits());
		FOstrelCharacterNetworkMoveData Read;
		const bool bRead = Read.Serialize(*Movement, Reader, nullptr, ENetworkMoveType::NewMove);
		// Ending exactly at the last written bit matters because whatever follows in the same
		// stream is read from there.
		TestTrue(TEXT("Network move codec preserves its identity and consumes exactly its payload"),
			bRead && Read.ArrivalFence == Move.ArrivalFence && Reader.GetPosBits() == MoveBits.GetNumBits() && !Reader.IsError());

		FOstrelCharacterMoveResponseDataContainer Response;
		MakeFencedCorrection(Response, Instance);
		Response.Serialize(*Movement, ResponseBits, nullptr);
		FBitReader ResponseReader(ResponseBits.GetData(), ResponseBits.GetNumBits());
		FOstrelCharacterMoveResponseDataContainer ReadResponse;
		const bool bReadResponse = ReadResponse.Serialize(*Movement, ResponseReader, nullptr);
		TestTrue(TEXT("Network correction codec preserves identity and stock position without trailing bits"),
			bReadResponse && ReadResponse.ArrivalFence == Response.ArrivalFence
				&& FVector(ReadResponse.ClientAdjustment.NewLoc).Equals(FVector(70.0, 80.0, 90.0), 0.01)
				&& ResponseReader.GetPosBits() == ResponseBits.GetNumBits() && !ResponseReader.IsError());
	}
	IConsoleVariable* EnsureOnOverflow = IConsoleManager::Get().FindConsoleVariable(TEXT("net.BitReader.EnsureOnOverflow"));
	if (!TestNotNull(TEXT("Native overflow diagnostic control exists"), EnsureOnOverflow))
	{
		return false;
	}
	IConsoleVariable* FatalOnOverflow = IConsoleManager::Get().FindConsoleVariable(TEXT("BitReader.LogFatalOnOverflow"));
	if (!TestNotNull(TEXT("Native fatal-overflow diagnostic control exists"), FatalOnOverflow))
	{
		return false;
	}
	// With this setting on, the deliberate overflows below would end the process instead of
	// returning an error, so the test stops here.
	if (!TestFalse(TEXT("Negative archive fixture does not run under fatal-on-overflow diagnostics"), FatalOnOverflow->GetBool()))
	{
		return false;
	}
	const int32 EnsurePolicy = EnsureOnOverflow->GetInt();
	{
		// Quiets the ensure for this block only, as reading past the end is the point of it.
		FScopedConsoleValue Override(*EnsureOnOverflow, 0);
		// Two occurrences, one for each of the two shortened streams.
		AddExpectedError(TEXT("FBitReader::SetOverflowed()"), EAutomationExpectedMessageFlags::Contains, 2);
		// Eight bits fewer than were written, so the reader runs out only at the very tail, after
		// the earlier fields have been read normally.
		FBitReader ShortMove(MoveBits.GetData(), MoveBits.GetNumBits() - 8);
		FOstrelCharacterNetworkMoveData Move;
		TestFalse(TEXT("A move truncated inside its epoch is rejected"), Move.Serialize(*Movement, ShortMove, nullptr, ENetworkMoveType::NewMove));
		// The archive must carry the error as well as the return value, so that code which reads
		// on from it can also tell.
		TestTrue(TEXT("Truncated move latches archive failure"), ShortMove.IsError());
		FBitReader ShortResponse(ResponseBits.GetData(), ResponseBits.GetNumBits() - 8);
		FOstrelCharacterMoveResponseDataContainer Response;
		TestFalse(TEXT("A correction truncated inside its epoch is rejected"), Response.Serialize(*Movement, ShortResponse, nullptr));
		TestTrue(TEXT("Truncated correction latches archive failure"), ShortResponse.IsError());
	}
	// Read after the block has closed, which also checks that the scoped override put the value
	// back.
	TestEqual(TEXT("Negative archive fixture restores the original overflow ensure policy"), EnsureOnOverflow->GetInt(), EnsurePolicy);

	// The server's record, forced into the phase that waits for the owner.
	FOstrelPendingArrival* Record = FindPendingArrival(*Server, First);
	// The lambda below dereferences the record without a test, so its existence is settled here.
	if (!TestNotNull(TEXT("Arrival record exists"), Record))
	{
		return false;
	}
	// Puts the record back into the waiting phase by hand: the flag, a deadline far enough ahead
	// not to pass during the run, and movement switched off. It finds the record afresh each time,
	// so it can be used again after a second arrival.
	const auto ForcePending = [Server, First, Movement]() {
		FOstrelPendingArrival* Pending = FindPendingArrival(*Server, First);
		Pending->bAwaitingAcknowledgement = true;
		Pending->Deadline = FPlatformTime::Seconds() + 30.0;
		Movement->DisableMovement();
	};
	ForcePending();
	// Fills the component's own slot for the newest move; the cast relies on its container holding
	// the game's move type.
	FOstrelCharacterNetworkMoveData* QueuedMove = static_cast<FOstrelCharacterNetworkMoveData*>(Movement->GetNetworkMoveDataContainer().GetNewMoveData());
	QueuedMove->NetworkMoveType = ENetworkMoveType::NewMove;
	// The fence is the right one, so only the waiting phase can be the reason this move is
	// dropped.
	QueuedMove->ArrivalFence = FOstrelArrivalFence{Instance, FirstCommit.Identity.Revision};
	QueuedMove->Acceleration = FVector(100.0, 0.0, 0.0);
	// A yaw of 130 and the acceleration above would both leave a visible trace if the move were
	// carried out.
	QueuedMove->ControlRotation = FRotator(0.0, 130.0, 0.0);
	QueuedMove->TimeStamp = 1.0f;
	QueuedMove->Location = First->GetActorLocation();
	// Transform, control rotation and timestamp are taken before the move, as each could be
	// changed by a different stage of handling it.
	const FTransform BeforeMove = First->GetActorTransform();
	const FRotator BeforeControl = FirstController->GetControlRotation();
	const float BeforeStamp = Movement->GetPredictionData_Server_Character()->CurrentClientTimeStamp;
	Movement->ServerMove_PerformMovement(*QueuedMove);
	TestTrue(TEXT("Pending arrival drops a queued move before actor movement"), SameTransform(First->GetActorTransform(), BeforeMove));
	TestTrue(TEXT("Pending arrival drops a queued move before control rotation"), SameRotator(FirstController->GetControlRotation(), BeforeControl));
	// Server moves are judged by rising client timestamps. If a dropped move advanced the stamp,
	// genuine moves with earlier stamps would then count as old.
	TestEqual(TEXT("Rejected move does not advance server timestamp"), Movement->GetPredictionData_Server_Character()->CurrentClientTimeStamp,
		BeforeStamp, 0.0001f);

	// Two near misses follow, each wrong in a single field, and then the exact identity. That
	// shows revision and life are each compared on their own.
	FOstrelArrivalIdentity WrongRevision = FirstCommit.Identity;
	WrongRevision.Revision += 1;
	Server->HandleArrivalAcknowledgement(First, WrongRevision);
	TestTrue(TEXT("Wrong revision cannot release the current pawn"), FindPendingArrival(*Server, First)->bAwaitingAcknowledgement);
	FOstrelArrivalIdentity WrongLife = FirstCommit.Identity;
	WrongLife.Life += 1;
	Server->HandleArrivalAcknowledgement(First, WrongLife);
	TestTrue(TEXT("Wrong life cannot release the current pawn"), FindPendingArrival(*Server, First)->bAwaitingAcknowledgement);
	// The wrong acknowledgements must have left the record as it was, or this one could not
	// release it.
	Server->HandleArrivalAcknowledgement(First, FirstCommit.Identity);
	TestFalse(TEXT("Matching current acknowledgment releases the pending phase"), FindPendingArrival(*Server, First)->bAwaitingAcknowledgement);
	TestTrue(TEXT("Matching acknowledgment resumes walking"), Movement->MovementMode == MOVE_Walking);
	TestTrue(TEXT("Generation 2 always uses the identity-carrying packed movement path"), Movement->ShouldUsePackedMovementRPCs());

	// The waiting phase is over and 1.5 is later than the earlier stamp of 1.0, so revision 0 in
	// the fence is what must stop this move.
	QueuedMove->ArrivalFence.ArrivalRevision = 0;
	QueuedMove->TimeStamp = 1.5f;
	Movement->ServerMove_PerformMovement(*QueuedMove);
	TestTrue(TEXT("Stale move remains fenced after arrival is released"), SameRotator(FirstController->GetControlRotation(), BeforeControl));
	TestEqual(TEXT("Stale move still cannot update timestamps"), Movement->GetPredictionData_Server_Character()->CurrentClientTimeStamp, BeforeStamp,
		0.0001f);

	// Same pawn and same level, yet a new arrival: the revision goes up by exactly one, say from 1
	// to 2.
	TestTrue(TEXT("Repeated same-level arrival is a new revision"), Server->BeginPlayerArrival(First));
	const FOstrelArrivalCommit Repeated = Server->GetPlayerThemeState(First)->Arrival;
	TestEqual(TEXT("Arrival revision advances independently of same level and cell"), Repeated.Identity.Revision, FirstCommit.Identity.Revision + 1);
	ForcePending();
	// The identity that was accepted earlier is now out of date, and its older revision must not
	// release the second arrival.
	Server->HandleArrivalAcknowledgement(First, FirstCommit.Identity);
	TestTrue(TEXT("Delayed old acknowledgment cannot release a repeated arrival"), FindPendingArrival(*Server, First)->bAwaitingAcknowledgement);

	APlayerController* SecondController = nullptr;
	// A bystander 1500 units away, there to show that one player's timeout leaves others alone.
	AOstrelPlayer* Second = SpawnPossessedPlayer(*ServerWorld.Get(), *Server, FVector(1500.0, 0.0, 98.0), SecondController);
	Server->RegisterPlayerPawn(Second);
	Server->BeginPlayerArrival(Second);
	const FRotator SecondControl = SecondController ? SecondController->GetControlRotation() : FRotator::ZeroRotator;
	// With no controller on the pawn, the expiry is checked through the record and the movement
	// mode alone.
	FirstController->UnPossess();
	// Moves the deadline a second into the past instead of waiting for it. The record is still in
	// the waiting phase forced above, since the old acknowledgement was refused.
	FindPendingArrival(*Server, First)->Deadline = FPlatformTime::Seconds() - 1.0;
	Server->ExpirePendingArrivals();
	TestTrue(TEXT("Timeout latches rejection and frozen movement"),
		FindPendingArrival(*Server, First)->bRejected && Movement->MovementMode == MOVE_None);
	// The identity is the current one, so rejection alone has to keep the pawn frozen.
	Server->HandleArrivalAcknowledgement(First, Repeated.Identity);
	TestTrue(TEXT("Late acknowledgment cannot revive rejected arrival"), Movement->MovementMode == MOVE_None);
	TestTrue(TEXT("Another player's input remains available"), Second && Second->CanAcceptGameplayInput());
	TestTrue(TEXT("Another player's control rotation is untouched"), SecondController && SameRotator(SecondController->GetControlRotation(), SecondControl));

	// ---- The owner's side ----
	FCheckWorld OwnerWorld(true);
	if (!TestNotNull(TEXT("Owning-client arrival collision fixture"), OwnerWorld.Get()))
	{
		return false;
	}
	AOstrelLevelGenerator* Client = SpawnGenerator(OwnerWorld, Theme);
	// Makes this generator act as a client's copy, although its world was made just like the
	// server's.
	Client->SetRole(ROLE_SimulatedProxy);
	Client->WorldSeed = 777;
	Client->bWorldSeedReady = true;
	// Taken from the server's commit, so that the identities delivered below belong to the world
	// this client believes it is in.
	Client->ArrivalInstanceId = Instance;
	// The floor's top is at Z 0, from centre -20 plus half height 20.
	AddBlockingBox(*Client, FVector(0.0, 0.0, -20.0), FVector(8000.0, 8000.0, 20.0));
	// A low ceiling from Z 90 to 110 over the target only. A prone capsule of half height 34
	// centred at 36 spans 2 to 70 and fits beneath it; X 500 and X 1000 lie outside the ceiling.
	AddBlockingBox(*Client, FVector(0.0, 0.0, 100.0), FVector(200.0, 200.0, 10.0));
	// Starts 5000 units from the commit's centre, so its old position cannot pass for the entry
	// cell.
	AOstrelPlayer* Owner = OwnerWorld->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(5000.0, 0.0, 98.0), FRotator::ZeroRotator);
	APlayerController* OwnerController = Cast<APlayerController>(OwnerWorld->SpawnActor(APlayerController::StaticClass()));
	ULocalPlayer* LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
	// Rooted against garbage collection, so each way out from here on has to call
	// ReleaseLocalPlayer.
	LocalPlayer->AddToRoot();
	// Unlinks the controller before the player is taken down, then gives up the root reference. It
	// captures by reference and copes with a controller that failed to spawn.
	const auto ReleaseLocalPlayer = [&LocalPlayer, &OwnerController]() {
		if (OwnerController)
		{
			OwnerController->Player = nullptr;
		}
		LocalPlayer->PlayerRemoved();
		LocalPlayer->RemoveFromRoot();
	};
	// Adding the player is what starts its subsystems, so this comes before the check for the
	// enhanced-input one.
	LocalPlayer->PlayerAdded(GEngine ? GEngine->GameViewport.Get() : nullptr, 0);
	if (!Owner || !OwnerController
		|| !TestNotNull(TEXT("Owner fixture has a real initialized enhanced-input local-player subsystem"),
			LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()))
	{
		ReleaseLocalPlayer();
		return false;
	}
	// The player is attached before possession, so the pawn is taken over by a controller that is
	// already local. The roles drop to autonomous proxy only afterwards, since possession belongs
	// to the authority.
	OwnerController->SetPlayer(LocalPlayer);
	OwnerController->Possess(Owner);
	OwnerController->SetRole(ROLE_AutonomousProxy);
	Owner->SetRole(ROLE_AutonomousProxy);
	TestTrue(TEXT("Owner arrival fixture is actually locally controlled"), Owner->IsLocallyControlled());
	Owner->LevelGenerator = Client;
	// Begin play must run once only, and whether the spawn already did so depends on the state of
	// the world.
	if (!Owner->HasActorBegunPlay())
	{
		Owner->DispatchBeginPlay();
	}
	Owner->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	// Keeps the server's identity and replaces only the pose: cell 0,0, prone, under the low
	// ceiling.
	FOstrelArrivalCommit OwnerCommit = FirstCommit;
	OwnerCommit.Center = FVector(0.0, 0.0, 36.0);
	OwnerCommit.GridX = 0;
	OwnerCommit.GridY = 0;
	OwnerCommit.Stance = 2;
	// The theme state and layer are filled in by hand, as replication would deliver them. Their
	// layer index must equal the identity's for the records to belong together.
	FPlayerThemeState OwnerState;
	OwnerState.PlayerPawn = Owner;
	OwnerState.CurrentTheme = Theme;
	OwnerState.LayerIndex = OwnerCommit.Identity.Layer;
	OwnerState.Arrival = OwnerCommit;
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.LayerSeed = 777;
	Layer.bInitialized = true;
	Layer.LayerIndex = OwnerCommit.Identity.Layer;
	Client->LevelLayers = {Layer};
	Client->PlayerThemeStates = {OwnerState};
	UOstrelCharacterMovement* OwnerMovement = Cast<UOstrelCharacterMovement>(Owner->GetMovementComponent());

	FPlayerThemeState ReadyState;
	FLevelLayerInfo ReadyLayer;
	// The order of the next steps matters. Readiness depends on where the pawn stands, so the pose
	// has to be installed first; waiting for readiness before moving the pawn would never end.
	TestFalse(TEXT("Old position cannot satisfy entry-cell readiness"), Client->IsPawnOnReadyLayer(Owner, ReadyState, ReadyLayer));
	TestTrue(TEXT("Prepare message is cached without changing another pawn"), Client->HandleArrivalCommit(Owner, OwnerCommit));
	TestTrue(TEXT("Target pose is installed before position-dependent geometry readiness"), Client->PrepareClientArrival(Owner, OwnerState));
	TestTrue(TEXT("Arrival no longer circular-waits on old position"), Client->IsPawnOnReadyLayer(Owner, ReadyState, ReadyLayer));
	// The tolerance is so small that the half height must in effect be exactly 34, the prone
	// capsule, and not merely a flag set on the pawn.
	TestTrue(TEXT("Owning predicted capsule is actually prone"),
		Owner->bIsProne && std::fabs(Owner->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight() - 34.0f) <= 0.00000001f);

	if (FNetworkPredictionData_Client_Character* Prediction = OwnerMovement->GetPredictionData_Client_Character())
	{
		// An exactly representable value, so it can be recognised after the queue has been
		// cleared.
		Prediction->CurrentTimeStamp = 123.25f;
		FSavedMovePtr Saved = Prediction->CreateSavedMove();
		Prediction->SavedMoves.Add(Saved);
		// The same move sits in the saved list and in the pending slot, so the reset has to empty
		// both places.
		Prediction->PendingMove = Saved;
		OwnerMovement->ResetArrivalFence();
		// The clock must survive the reset: a client stamp that jumped back would make its next
		// moves look old to the server.
		TestEqual(TEXT("Arrival queue clear preserves the client timestamp"), Prediction->CurrentTimeStamp, 123.25f, 0.0001f);
		TestTrue(TEXT("Old pending and saved moves are discarded"), Prediction->SavedMoves.IsEmpty() && !Prediction->PendingMove);
	}

	// Two gates close the arrival one after the other: local collision, which ends here, and the
	// server's confirmation, which is still to come. Input stays off until both have passed.
	TestTrue(TEXT("Supported low pose finishes local collision before Ack"), Client->FinishClientArrivalPreparation(Owner));
	TestFalse(TEXT("Geometry pending clears while owner confirmation is separate"), Client->bClientArrivalGeometryPending);
	TestTrue(TEXT("Owner input remains gated until confirmation"), Client->bClientArrivalUnconfirmed && !Owner->CanAcceptGameplayInput());
	const uint32 PreparedRevision = Client->ClientPreparedRevision;
	// False here means there was nothing left to do. Preparing twice would install the pose again
	// while the owner waits for the confirmation.
	TestFalse(TEXT("Retry during confirmation does not rebuild geometry"), Client->PrepareClientArrival(Owner, OwnerState));
	TestEqual(TEXT("Prepared revision remains latched"), Client->ClientPreparedRevision, PreparedRevision);
	FOstrelArrivalIdentity NextIdentity = OwnerCommit.Identity;
	NextIdentity.Revision += 1;
	// One revision too high, so it must leave the gate shut; the exact identity follows.
	Client->HandleArrivalConfirmation(Owner, NextIdentity);
	TestFalse(TEXT("A mismatched confirmation cannot unfreeze owner"), Owner->CanAcceptGameplayInput());
	Client->HandleArrivalConfirmation(Owner, OwnerCommit.Identity);
	TestTrue(TEXT("Matching confirmation resumes owner with safe low pose"), Owner->CanAcceptGameplayInput() && Owner->bIsProne);

	// Stands in for play after the arrival. The commit's X is 0, so a repeated Prepare that was
	// acted on would show as a jump back from 500.
	Owner->SetActorLocation(FVector(500.0, 0.0, 36.0), false, nullptr, ETeleportType::TeleportPhysics);
	Client->HandleArrivalCommit(Owner, OwnerCommit);
	TestEqual(TEXT("Duplicate completed Prepare never teleports a moving player back"), Owner->GetActorLocation().X, 500.0, 0.0001);
	if (FNetworkPredictionData_Client_Character* Prediction = OwnerMovement->GetPredictionData_Client_Character())
	{
		FOstrelCharacterMoveResponseDataContainer& Response =
			static_cast<FOstrelCharacterMoveResponseDataContainer&>(OwnerMovement->GetMoveResponseDataContainer());
		Response.ClientAdjustment = FCharacterMoveResponseData();
		Response.ClientAdjustment.bAckGoodMove = false;
		// Followed, this correction would put X at 7000. Its fence carries the right instance but
		// revision 0, so the revision has to be what refuses it.
		Response.ClientAdjustment.NewLoc = FVector(7000.0, 0.0, 98.0);
		Response.ClientAdjustment.TimeStamp = Prediction->CurrentTimeStamp;
		Response.ArrivalFence = FOstrelArrivalFence{Instance, 0};
		OwnerMovement->ClientHandleMoveResponse(Response);
		TestEqual(TEXT("Stale packed correction cannot move the owner into another area"), Owner->GetActorLocation().X, 500.0, 0.0001);
		// A refused correction must leave the prediction clock alone as well as the position.
		TestEqual(TEXT("Rejected correction preserves prediction timestamp"), Prediction->CurrentTimeStamp, 123.25f, 0.0001f);
	}

	// Two revisions on, with another cell and a standing pose, so it cannot be taken for a
	// duplicate of the completed arrival.
	FOstrelArrivalCommit Newer = OwnerCommit;
	Newer.Identity.Revision += 2;
	Newer.Center = FVector(1000.0, 0.0, 98.0);
	Newer.GridX = 1;
	Newer.Stance = 0;
	TestTrue(TEXT("New revision reuses the same arrival lifecycle"), Client->HandleArrivalCommit(Owner, Newer));
	// This confirmation was valid for the previous arrival; arriving late, it must not open the
	// gate of the newer one.
	Client->HandleArrivalConfirmation(Owner, OwnerCommit.Identity);
	TestTrue(TEXT("Delayed same-level Confirm cannot release the newer arrival"), Client->IsPlayerArrivalBlocking(Owner));

	OwnerController->UnPossess();
	// The client keeps a deadline of its own, again moved into the past, so a silent server cannot
	// leave the owner waiting forever.
	Client->ClientArrivalDeadline = FPlatformTime::Seconds() - 1.0;
	Client->ExpirePendingArrivals();
	TestTrue(TEXT("Client wait also has a bounded terminal rejection"), Client->bClientArrivalRejected && OwnerMovement->MovementMode == MOVE_None);

	// A new pawn for the same controller starts its own arrival from revision one.
	AOstrelPlayer* Replacement = OwnerWorld->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(4000.0, 0.0, 98.0), FRotator::ZeroRotator);
	// Life goes up by one and the revision starts again at 1. If the old pawn's commit had
	// revision 1, its newer one reached 3, so comparing revisions across pawns would wrongly
	// refuse this arrival.
	FOstrelArrivalCommit ReplacementCommit = OwnerCommit;
	ReplacementCommit.Identity.Life += 1;
	ReplacementCommit.Identity.Revision = 1;
	ReplacementCommit.Center = FVector(1000.0, 0.0, 98.0);
	ReplacementCommit.GridX = 1;
	ReplacementCommit.GridY = 0;
	ReplacementCommit.Stance = 0;
	if (Replacement)
	{
		// The controller gets authority back for the possession and then returns to being the
		// owner's proxy.
		OwnerController->SetRole(ROLE_Authority);
		OwnerController->Possess(Replacement);
		OwnerController->SetRole(ROLE_AutonomousProxy);
		Replacement->SetRole(ROLE_AutonomousProxy);
		Replacement->LevelGenerator = Client;
		if (!Replacement->HasActorBegunPlay())
		{
			Replacement->DispatchBeginPlay();
		}
		FPlayerThemeState ReplacementState = OwnerState;
		ReplacementState.PlayerPawn = Replacement;
		// Must agree with the replacement commit's cell, because the state was copied from the old
		// pawn's.
		ReplacementState.GridX = 1;
		ReplacementState.Arrival = ReplacementCommit;
		Client->PlayerThemeStates.Add(ReplacementState);
		// Changing the owner has to clear the rejection and the completed commit left by the old
		// pawn. The three checks after it look at the new owner and at each of these.
		Client->OnLocalPawnReady(Replacement);
		TestTrue(TEXT("Actual replacement possession binds owner records to the new local pawn"), Client->ClientArrivalOwner.Get() == Replacement);
		TestFalse(TEXT("The old pawn's terminal rejection does not reject a new owner"), Client->bClientArrivalRejected);
		TestFalse(TEXT("The old pawn's completed epoch is cleared before comparing replacement revisions"),
			Client->ClientCompletedArrival.Identity.IsValid());
		// From here the replacement goes through the whole sequence: commit, pose, local
		// collision, confirmation, input.
		TestTrue(TEXT("A new pawn's revision one is accepted after an old pawn's higher epoch"), Client->HandleArrivalCommit(Replacement, ReplacementCommit));
		TestTrue(TEXT("The replacement prepares its own position and capsule"), Client->PrepareClientArrival(Replacement, ReplacementState));
		TestTrue(TEXT("The replacement completes its own local collision phase"), Client->FinishClientArrivalPreparation(Replacement));
		Client->HandleArrivalConfirmation(Replacement, ReplacementCommit.Identity);
		TestTrue(TEXT("The replacement can play after its own matching confirmation"), Replacement->CanAcceptGameplayInput());

		// Taken before the old pawn's late messages, to show that none of them moves the
		// replacement.
		const FTransform ReplacementTransform = Replacement->GetActorTransform();
		// Commit, pawn-ready and confirmation are each replayed for the old pawn, since any one of
		// them could otherwise take over the owner records.
		TestFalse(TEXT("An old pawn's late Prepare cannot rebind the replacement"), Client->HandleArrivalCommit(Owner, OwnerCommit));
		Client->OnLocalPawnReady(Owner);
		Client->HandleArrivalConfirmation(Owner, OwnerCommit.Identity);
		// The completed commit is compared by IsEquivalent, so rounding within its tolerances
		// would not count as a change.
		TestTrue(TEXT("Late old-pawn callbacks preserve the new owner and completed epoch"),
			Client->ClientArrivalOwner.Get() == Replacement && Client->CachedPlayerPawn.Get() == Replacement
				&& Client->ClientCompletedArrival.IsEquivalent(ReplacementCommit));
		TestTrue(TEXT("Late old-pawn callbacks cannot change the replacement's transform or input gate"),
			SameTransform(Replacement->GetActorTransform(), ReplacementTransform) && Replacement->CanAcceptGameplayInput());
	}

	// Done while the worlds still exist, because it writes to the controller that lives in the
	// owner's world.
	ReleaseLocalPlayer();
	OwnerWorld.Destroy();
	ServerWorld.Destroy();
	return true;
}
