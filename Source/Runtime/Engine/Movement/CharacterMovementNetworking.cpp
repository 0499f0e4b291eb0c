// UCharacterMovementComponent's network prediction: the owning client's saved and sent moves, the server's checks
// and answers, the client's replay after a correction, and the smoothing of simulated proxies.
#include "Engine/Movement/CharacterMovementComponent.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterNetworkSerializationPackedBits.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/Replication/NetSerialization.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"

#include <cmath>

// Turns each local move into a timestamped record, simulates it at once, sends it, and settles it
// when the server answers. Client moves go from ReplicateMoveToServer through SavedMoves to one of
// two RPC forms; on the server both forms meet in ServerMove_PerformMovement, whose verdict waits
// in PendingAdjustment for SendClientAdjustment. A good answer retires the move; a correction
// resets the character and sets bUpdatePosition, so the next move first replays what is still
// saved. Replay and server share MoveAutonomous, so rounding, flags and time steps must stay alike
// on both sides. Smoothing shifts only the mesh.
DEFINE_LOG_CATEGORY_STATIC(LogNetPlayerMovement, Log, All);

namespace
{
UPackageMap* GetPackageMapOf(const ACharacter* Character)
{
	// Null without a character or a net driver; callers hand that null on to the serializers
	// instead of testing it themselves.
	UNetDriver* Driver = Character ? Character->GetNetDriver() : nullptr;
	return Driver ? &Driver->GetPackageMap() : nullptr;
}

double GetWorldTime(const UActorComponent& Component)
{
	const UWorld* World = Component.GetWorld();
	// Time reads as 0 while the component has no world.
	return World ? World->GetTimeSeconds() : 0.0;
}
} // namespace

// ---- Prediction data and containers ----

bool UCharacterMovementComponent::ShouldUsePackedMovementRPCs() const
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("p.NetUsePackedMovementRPCs"));
	// A missing variable counts as on, and so does any nonzero value. It is looked up on each
	// call, so a change takes effect with the next move that is sent.
	return !Variable || Variable->GetInt() != 0;
}

// Creates the data on first use, so a caller never gets null, but even a mere query allocates it.
// Code that must not create it tests ClientPredictionData directly, as ApplyMeshTranslationOffset
// does.
FNetworkPredictionData_Client* UCharacterMovementComponent::GetPredictionData_Client() const
{
	if (!ClientPredictionData)
	{
		ClientPredictionData = std::make_unique<FNetworkPredictionData_Client_Character>(*this);
	}
	return ClientPredictionData.get();
}

FNetworkPredictionData_Server* UCharacterMovementComponent::GetPredictionData_Server() const
{
	if (!ServerPredictionData)
	{
		ServerPredictionData = std::make_unique<FNetworkPredictionData_Server_Character>(*this);
	}
	return ServerPredictionData.get();
}

FNetworkPredictionData_Client_Character* UCharacterMovementComponent::GetPredictionData_Client_Character() const
{
	// The virtual creates the subclass's own type, so the character data is always what it made.
	return static_cast<FNetworkPredictionData_Client_Character*>(GetPredictionData_Client());
}

FNetworkPredictionData_Server_Character* UCharacterMovementComponent::GetPredictionData_Server_Character() const
{
	// The cast is unchecked: an override of GetPredictionData_Server must return data derived from
	// FNetworkPredictionData_Server_Character.
	return static_cast<FNetworkPredictionData_Server_Character*>(GetPredictionData_Server());
}

void UCharacterMovementComponent::ResetPredictionData_Client()
{
	if (ClientPredictionData)
	{
		ClientPredictionData->Reset();
	}
	// Set before the call below, which then works with a zero offset whatever
	// MeshTranslationOffset holds.
	bNetworkSmoothingComplete = true;
	ApplyMeshTranslationOffset();
}

void UCharacterMovementComponent::ResetPredictionData_Server()
{
	// Nothing is created just to be reset, and only the timing is cleared here.
	if (ServerPredictionData)
	{
		ServerPredictionData->ResetTiming();
	}
}

// One container serves both sending and receiving and is refilled on each use, so its contents
// hold only until the next fill or Serialize. A container set through the pointer takes precedence
// over the built-in default.
FCharacterNetworkMoveDataContainer& UCharacterMovementComponent::GetNetworkMoveDataContainer() const
{
	return NetworkMoveDataContainerPtr ? *NetworkMoveDataContainerPtr : const_cast<FCharacterNetworkMoveDataContainer&>(DefaultNetworkMoveDataContainer);
}

FCharacterMoveResponseDataContainer& UCharacterMovementComponent::GetMoveResponseDataContainer() const
{
	return MoveResponseDataContainerPtr ? *MoveResponseDataContainerPtr : const_cast<FCharacterMoveResponseDataContainer&>(DefaultMoveResponseDataContainer);
}

// The local prediction, the replay and the server all set their acceleration here, so the
// constraint and the clamp to the maximum are the same for each of them.
void UCharacterMovementComponent::ApplyNetworkAcceleration(const FVector& NewAccel)
{
	Acceleration = ConstrainInputAcceleration(NewAccel).GetClampedToMaxSize(GetMaxAcceleration());
	// Comes after the assignment because it takes no argument and has only the component's state
	// to work from.
	AnalogInputModifier = ComputeAnalogInputModifier();
}

// ---- Owning client ----

void UCharacterMovementComponent::ReplicateMoveToServer(float DeltaTime, const FVector& NewAcceleration)
{
	if (!HasValidData())
	{
		return;
	}
	// SavedMoves runs from oldest to newest: moves are appended at the end, once they have been
	// simulated.
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	// A correction arrived since the last move: the new move starts from the replayed state.
	if (ClientData->bUpdatePosition)
	{
		ClientUpdatePositionAfterServerUpdate();
	}
	// The returned time replaces the frame's own, so the saved move and the simulation both use
	// the step that belongs to the new timestamp.
	DeltaTime = ClientData->UpdateTimeStampAndDeltaTime(DeltaTime, *CharacterOwner, *this);
	// Made first: making it may drop the oldest saved move, which must not then be sent as the old move.
	FSavedMovePtr NewMove = ClientData->CreateSavedMove();

	// The oldest unacknowledged move whose input matters, sent again in case its packet was lost.
	FSavedMovePtr OldMove;
	for (const FSavedMovePtr& Move : ClientData->SavedMoves)
	{
		// The held-back move has never been sent, so it cannot be a repeat; it travels in its own
		// slot. The search stops here.
		if (Move == ClientData->PendingMove)
		{
			break;
		}
		if (Move->IsImportantMove(ClientData->LastAckedMove))
		{
			OldMove = Move;
			break;
		}
	}

	// Must run before PerformMovement, while the character is still in the state the move starts
	// from.
	NewMove->SetMoveFor(CharacterOwner, DeltaTime, NewAcceleration, *ClientData);
	APlayerController* PC = CharacterOwner->GetController<APlayerController>();
	// Pending is a copy of the pointer, so the branch can go on using the move after it has left
	// the prediction data.
	if (const FSavedMovePtr Pending = ClientData->PendingMove; Pending.IsValid() && Pending->CanCombineWith(NewMove, CharacterOwner, ClientData->MaxMoveDeltaTime))
	{
		// The held-back move has not been sent: it is replaced by one move over both times, simulated from its start.
		NewMove->CombineWith(Pending.Get(), CharacterOwner, PC, Pending->GetRevertedLocation());
		// Removed before Previous is looked up, so that Last() is the move before the held-back
		// one. If none is left, the last acknowledged move is the reference.
		ClientData->SavedMoves.Remove(Pending);
		ClientData->FreeMove(Pending);
		const FSavedMove_Character* Previous = !ClientData->SavedMoves.IsEmpty() ? ClientData->SavedMoves.Last().Get() : ClientData->LastAckedMove.Get();
		// Timestamps from before a clock reset cannot be subtracted from newer ones. Otherwise,
		// with the previous move at 10.00, the held-back one at 10.02 and the new one at 10.04,
		// the combined step is 0.04 s.
		if (Previous && !Previous->bOldTimeStampBeforeReset)
		{
			// Exactly the time the server will derive from the two timestamps.
			NewMove->DeltaTime = FMath::Min(NewMove->TimeStamp - Previous->TimeStamp, ClientData->MaxMoveDeltaTime);
		}
		if (OldMove == Pending)
		{
			OldMove.Reset();
		}
	}

	// Uses the acceleration stored in the move, not the argument: that is the value which is sent
	// and replayed, and predicting with another would cause corrections.
	ApplyNetworkAcceleration(NewMove->Acceleration);
	PerformMovement(NewMove->DeltaTime);
	NewMove->PostUpdate(CharacterOwner, FSavedMove_Character::PostUpdate_Record);
	// Added even if the move is then held back, so a replay covers moves the server has not seen
	// yet.
	ClientData->SavedMoves.Add(NewMove);

	const double Now = GetWorldTime(*this);
	// Holds back at most one move, and only while the last send is recent. With an interval of
	// 0.02 s and a send at 5.000, a move at 5.008 waits; if the next call cannot merge it, both go
	// out together.
	if (!ClientData->PendingMove.IsValid() && NewMove->CanDelaySendingMove() && Now - ClientData->ClientUpdateTime < ClientNetSendMoveDeltaTime)
	{
		ClientData->PendingMove = NewMove;
		return;
	}
	ClientData->ClientUpdateTime = Now;
	// Copied before the member is cleared, so the move is still there for the call below.
	const FSavedMovePtr Pending = ClientData->PendingMove;
	ClientData->PendingMove.Reset();
	if (ShouldUsePackedMovementRPCs())
	{
		CallServerMovePacked(NewMove.Get(), Pending.Get(), OldMove.Get());
	}
	else
	{
		CallServerMove(NewMove.Get(), Pending.Get(), OldMove.Get());
	}
}

// Packs up to three moves into one bit stream and sends it as a single RPC.
void UCharacterMovementComponent::CallServerMovePacked(const FSavedMove_Character* NewMove, const FSavedMove_Character* PendingMove,
	const FSavedMove_Character* OldMove)
{
	if (!NewMove || !HasValidData())
	{
		return;
	}
	FCharacterNetworkMoveDataContainer& Container = GetNetworkMoveDataContainer();
	Container.ClientFillNetworkMoveData(NewMove, PendingMove, OldMove);
	// Starts empty and may grow, so the size limit is tested afterwards by SetFrom.
	FBitWriter Writer(0, true);
	Container.Serialize(*this, Writer, GetPackageMapOf(CharacterOwner));
	FCharacterServerMovePackedBits PackedBits;
	if (!PackedBits.SetFrom(Writer))
	{
		UE_LOG(LogNetPlayerMovement, Warning, TEXT("%s: the packed move (%lld bits) is too large to send"), *CharacterOwner->GetName(),
			static_cast<long long>(Writer.GetNumBits()));
		// Nothing is sent, but the move stays in SavedMoves, so a later call can still pick it as
		// the old move.
		return;
	}
	CharacterOwner->ServerMovePacked(PackedBits);
}

// Sends the same moves as separate RPCs with plain parameters. They go out oldest first, because
// the server measures each move's time from the one it performed before.
void UCharacterMovementComponent::CallServerMove(const FSavedMove_Character* NewMove, const FSavedMove_Character* PendingMove,
	const FSavedMove_Character* OldMove)
{
	if (!NewMove || !HasValidData())
	{
		return;
	}
	// The same records as the packed form, so both name the base and place the character on it alike.
	FCharacterNetworkMoveDataContainer& Container = GetNetworkMoveDataContainer();
	Container.ClientFillNetworkMoveData(NewMove, PendingMove, OldMove);
	UPackageMap* PackageMap = GetPackageMapOf(CharacterOwner);
	FCharacterNetworkMoveData& NewData = *Container.GetNewMoveData();
	// Done before the bases are compared below, so the comparison sees what will really be sent.
	NewData.DropBaseUnlessNamed(PackageMap);
	if (OldMove)
	{
		// The old move carries no location: the server performs it but does not check its result.
		CharacterOwner->ServerMoveOld(OldMove->TimeStamp, OldMove->Acceleration, OldMove->GetCompressedFlags());
	}
	if (PendingMove)
	{
		FCharacterNetworkMoveData& PendingData = *Container.GetPendingMoveData();
		PendingData.DropBaseUnlessNamed(PackageMap);
		// The dual form has one base for both locations; moves on different bases go one by one.
		if (PendingData.MovementBase == NewData.MovementBase && PendingData.MovementBaseBoneName == NewData.MovementBaseBoneName)
		{
			// This form also has a single control rotation and movement mode, both taken from the
			// new move.
			CharacterOwner->ServerMoveDual(PendingData.TimeStamp, PendingData.Acceleration, PendingData.Location, PendingData.CompressedMoveFlags,
				NewData.TimeStamp, NewData.Acceleration, NewData.Location, NewData.CompressedMoveFlags, NewData.ControlRotation, NewData.MovementBase,
				NewData.MovementBaseBoneName, NewData.MovementMode);
			return;
		}
		// The pending move goes first; the new one follows through the common call below.
		CallServerMoveUnpacked(PendingData);
	}
	CallServerMoveUnpacked(NewData);
}

void UCharacterMovementComponent::CallServerMoveUnpacked(const FCharacterNetworkMoveData& MoveData)
{
	CharacterOwner->ServerMove(MoveData.TimeStamp, MoveData.Acceleration, MoveData.Location, MoveData.CompressedMoveFlags, MoveData.ControlRotation,
		MoveData.MovementBase, MoveData.MovementBaseBoneName, MoveData.MovementMode);
}

void UCharacterMovementComponent::MoveResponsePacked_ClientReceive(const FCharacterMoveResponsePackedBits& PackedBits)
{
	// Only the predicting copy has moves to answer (a standalone or listen server's own call runs here too).
	if (!HasValidData() || CharacterOwner->GetLocalRole() != ROLE_AutonomousProxy)
	{
		return;
	}
	FBitReader Reader;
	FCharacterMoveResponseDataContainer& Response = GetMoveResponseDataContainer();
	// Serialize fills the shared response container, so a response that fails to parse is dropped
	// before anything acts on it.
	if (!PackedBits.MakeReader(Reader) || !Response.Serialize(*this, Reader, GetPackageMapOf(CharacterOwner)))
	{
		UE_LOG(LogNetPlayerMovement, Warning, TEXT("%s: dropped a malformed move response"), *CharacterOwner->GetName());
		return;
	}
	ClientHandleMoveResponse(Response);
}

void UCharacterMovementComponent::ClientHandleMoveResponse(const FCharacterMoveResponseDataContainer& MoveResponse)
{
	const FCharacterMoveResponseData& Adjustment = MoveResponse.ClientAdjustment;
	// NaN compares false with everything, so it would slip past the late-answer test in
	// ClientAdjustPosition and move the character.
	if (!std::isfinite(Adjustment.TimeStamp))
	{
		return;
	}
	if (Adjustment.bAckGoodMove)
	{
		ClientAckGoodMove(Adjustment.TimeStamp);
		return;
	}
	// The relative place only helps while this machine knows the base; the world location stands in otherwise.
	const bool bUseRelative = Adjustment.bHasBase && Adjustment.bBaseRelativePosition && Adjustment.NewBase;
	ClientAdjustPosition(Adjustment.TimeStamp, bUseRelative ? FVector(Adjustment.NewBaseRelativeLoc) : FVector(Adjustment.NewLoc), Adjustment.NewVel,
		Adjustment.NewBase, Adjustment.NewBaseBoneName, Adjustment.bHasBase, bUseRelative, Adjustment.MovementMode);
}

void UCharacterMovementComponent::ClientAckGoodMove(float TimeStamp)
{
	if (!HasValidData())
	{
		return;
	}
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	// No match means the move is no longer saved, for example when an answer arrives twice; there
	// is then nothing left to settle.
	const int32 MoveIndex = ClientData->GetSavedMoveIndex(TimeStamp);
	if (MoveIndex != INDEX_NONE)
	{
		ClientData->AckMove(MoveIndex, *this);
	}
}

// Puts the character into the server's state as of the given move, then leaves the replay of later
// moves to ClientUpdatePositionAfterServerUpdate. The order matters: location first, then mode and
// base, and the base's position is saved last.
void UCharacterMovementComponent::ClientAdjustPosition(float TimeStamp, const FVector& NewLocation, const FVector& NewVelocity,
	UPrimitiveComponent* NewBase, FName NewBaseBoneName, bool bHasBase, bool bBaseRelativePosition, uint8 ServerMovementMode)
{
	if (!HasValidData())
	{
		return;
	}
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	const int32 MoveIndex = ClientData->GetSavedMoveIndex(TimeStamp);
	if (MoveIndex != INDEX_NONE)
	{
		// The server's state already includes this move, so it must not be replayed on top of it.
		ClientData->AckMove(MoveIndex, *this);
	}
	else if (const FSavedMove_Character* Acked = ClientData->LastAckedMove.Get();
			 Acked && !Acked->bOldTimeStampBeforeReset && TimeStamp <= Acked->TimeStamp)
	{
		// The answer to a move already settled; arriving late, it would throw away newer state.
		return;
	}
	const bool bRelative = bBaseRelativePosition && bHasBase && NewBase;
	const FVector WorldLocation = bRelative ? BaseRelativeToWorld(NewBase, NewLocation) : NewLocation;
	// Placed without a sweep, so geometry cannot stop the character short of the server's
	// location, and as a teleport, so physics does not read the jump as speed.
	UpdatedComponent->SetWorldLocation(WorldLocation, false, nullptr, ETeleportType::TeleportPhysics);
	Velocity = NewVelocity;
	uint8 Mode = 0;
	uint8 CustomMode = 0;
	FSavedMove_Character::UnpackMovementMode(ServerMovementMode, Mode, CustomMode);
	// A mode byte outside the known range becomes MOVE_None instead of an invalid enum value.
	SetMovementMode(Mode < MOVE_MAX ? static_cast<EMovementMode>(Mode) : MOVE_None, CustomMode);
	// A base the server could not name (or none) leaves the replay's floor checks to find it.
	SetBase(bHasBase ? NewBase : nullptr, bHasBase && NewBase ? NewBaseBoneName : NAME_None);
	// Moved on the base: the replay owes it no base motion from before the correction.
	SaveBaseLocation();
	bJustTeleported = true;
	bForceNextFloorCheck = true;
	// The replay waits for the next move, so several corrections arriving before then cost only
	// one replay, from the latest state.
	ClientData->bUpdatePosition = true;
}

// Runs the moves still saved again, oldest first, from the corrected state. Returns true only if
// there was something to replay.
bool UCharacterMovementComponent::ClientUpdatePositionAfterServerUpdate()
{
	if (!HasValidData())
	{
		return false;
	}
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	if (!ClientData->bUpdatePosition)
	{
		return false;
	}
	// Cleared before the empty check too: with no saved moves, the corrected state is already the
	// current one.
	ClientData->bUpdatePosition = false;
	if (ClientData->SavedMoves.IsEmpty())
	{
		return false;
	}
	// Replaying overwrites the live input with that of old moves. Without this copy, a jump key
	// pressed this frame would be replaced by the state from the last replayed move.
	const FVector RealAcceleration = Acceleration;
	const float RealAnalogInputModifier = AnalogInputModifier;
	const bool bRealPressedJump = CharacterOwner->bPressedJump;
	const float RealJumpKeyHoldTime = CharacterOwner->JumpKeyHoldTime;
	const bool bRealWantsToCrouch = bWantsToCrouch;

	bClientUpdating = true;
	// A copy: replaying may not add or release moves, but a subclass's hooks might.
	const TArray<FSavedMovePtr> Moves = ClientData->SavedMoves;
	for (const FSavedMovePtr& Move : Moves)
	{
		Move->PrepMoveFor(CharacterOwner);
		// Uses the recorded time step, not one derived from the timestamps, so each move is
		// simulated again with the length it was predicted with.
		MoveAutonomous(Move->TimeStamp, Move->DeltaTime, Move->GetCompressedFlags(), Move->Acceleration);
		Move->PostUpdate(CharacterOwner, FSavedMove_Character::PostUpdate_Replay);
	}
	bClientUpdating = false;
	// The held-back move started from the state before the correction: merging with it would undo the replay.
	if (ClientData->PendingMove.IsValid())
	{
		ClientData->PendingMove->bForceNoCombine = true;
	}

	Acceleration = RealAcceleration;
	AnalogInputModifier = RealAnalogInputModifier;
	CharacterOwner->bPressedJump = bRealPressedJump;
	CharacterOwner->JumpKeyHoldTime = RealJumpKeyHoldTime;
	bWantsToCrouch = bRealWantsToCrouch;
	return true;
}

// ---- Server ----

void UCharacterMovementComponent::ServerMovePacked_ServerReceive(const FCharacterServerMovePackedBits& PackedBits)
{
	// Only the authority performs received moves (a call made where there is no server runs in place).
	if (!HasValidData() || CharacterOwner->GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	FBitReader Reader;
	FCharacterNetworkMoveDataContainer& Container = GetNetworkMoveDataContainer();
	// A malformed packet gets no answer, so its moves stay unacknowledged on the client.
	if (!PackedBits.MakeReader(Reader) || !Container.Serialize(*this, Reader, GetPackageMapOf(CharacterOwner)))
	{
		UE_LOG(LogNetPlayerMovement, Warning, TEXT("%s: dropped a malformed packed move"), *CharacterOwner->GetName());
		return;
	}
	ServerMove_HandleMoveData(Container);
}

void UCharacterMovementComponent::ServerMove_HandleMoveData(const FCharacterNetworkMoveDataContainer& MoveDataContainer)
{
	// Oldest first: each move's time is measured from the one performed before it.
	const FCharacterNetworkMoveData* Moves[] = {
		MoveDataContainer.HasOldMove() ? MoveDataContainer.GetOldMoveData() : nullptr,
		MoveDataContainer.HasPendingMove() ? MoveDataContainer.GetPendingMoveData() : nullptr,
		MoveDataContainer.GetNewMoveData(),
	};
	for (const FCharacterNetworkMoveData* MoveData : Moves)
	{
		if (MoveData)
		{
			// Lets code called during the move reach the full record. It is cleared after the loop
			// because the container is refilled by the next packet.
			CurrentNetworkMoveData = const_cast<FCharacterNetworkMoveData*>(MoveData);
			ServerMove_PerformMovement(*MoveData);
		}
	}
	CurrentNetworkMoveData = nullptr;
	// One answer for the whole packet, however many of its moves were performed.
	SendClientAdjustment();
}

// Performs one received move: checks its timestamp, works out its time step, turns the character,
// simulates, then compares the result with the client's. Both RPC forms end here; sending the
// answer is left to the caller.
void UCharacterMovementComponent::ServerMove_PerformMovement(const FCharacterNetworkMoveData& MoveData)
{
	if (!HasValidData())
	{
		return;
	}
	FNetworkPredictionData_Server_Character* ServerData = GetPredictionData_Server_Character();
	bool bTimeStampResetDetected = false;
	if (!VerifyClientTimeStamp(MoveData.TimeStamp, *ServerData, bTimeStampResetDetected))
	{
		// A refused move changes nothing: the stored timestamp stays, and no verdict is written
		// for it.
		return;
	}
	// Must come before CurrentClientTimeStamp is updated below, since the step is measured from
	// the previous move.
	float DeltaTime = ServerData->GetServerMoveDeltaTime(MoveData.TimeStamp, bTimeStampResetDetected);
	if (bMovementTimeDiscrepancyDetection)
	{
		// Can grant less than was asked. If the client claims 0.05 s and 0.02 s is granted, only
		// 0.02 s is simulated, and the error check then corrects the client if it ended up too far
		// ahead.
		const float Granted = ServerData->ProcessTimeDiscrepancy(DeltaTime, GetWorldTime(*this), MovementTimeDiscrepancyMaxTimeMargin);
		if (Granted < DeltaTime)
		{
			UE_LOG(LogNetPlayerMovement, Warning, TEXT("%s: the client's moves ran %.3f s ahead of the server's time; the move is cut to %.4f s"),
				*CharacterOwner->GetName(), ServerData->TimeDiscrepancy, Granted);
		}
		DeltaTime = Granted;
	}
	// Advances to the full timestamp even if the step was cut, so the refused time is not counted
	// again in the next move's step.
	ServerData->CurrentClientTimeStamp = MoveData.TimeStamp;

	if (AController* Controller = CharacterOwner->GetController())
	{
		// The rotation is applied before the simulation, so the move runs with the character
		// already facing as the client sent it.
		Controller->SetControlRotation(MoveData.ControlRotation);
		CharacterOwner->FaceRotation(MoveData.ControlRotation, DeltaTime);
	}
	// A step cut to zero simulates nothing, but the move is still compared and answered below.
	if (DeltaTime > 0.0f)
	{
		MoveAutonomous(MoveData.TimeStamp, DeltaTime, MoveData.CompressedMoveFlags, MoveData.Acceleration);
	}
	// An old move is a repeat for safety: newer moves decide the answer.
	if (MoveData.NetworkMoveType != ENetworkMoveType::OldMove)
	{
		// A base the client named but this machine cannot resolve leaves its location unusable: answer with ours.
		if (MoveData.bRelativeToBase && !MoveData.MovementBase)
		{
			ServerData->bForceClientUpdate = true;
		}
		ServerMoveHandleClientError(MoveData.TimeStamp, DeltaTime, MoveData.Acceleration, MoveData.Location,
			MoveData.bRelativeToBase ? MoveData.MovementBase : nullptr, MoveData.MovementBaseBoneName, MoveData.MovementMode);
	}
}

// Rebuilds the record the packed form would have delivered, so both forms share one path from here
// on. It does not send an answer; the callers decide that.
void UCharacterMovementComponent::PerformUnpackedMove(ENetworkMoveType MoveType, float TimeStamp, const FVector& InAccel, const FVector& ClientLoc,
	uint8 CompressedMoveFlags, const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName,
	uint8 ClientMovementMode)
{
	FCharacterNetworkMoveData MoveData;
	MoveData.NetworkMoveType = MoveType;
	MoveData.TimeStamp = TimeStamp;
	// The same rounding as the packed form, so both forms simulate alike.
	MoveData.Acceleration = FSavedMove_Character::RoundAcceleration(InAccel);
	MoveData.Location = ClientLoc;
	MoveData.bRelativeToBase = ClientMovementBase != nullptr;
	MoveData.MovementBase = ClientMovementBase;
	MoveData.MovementBaseBoneName = ClientMovementBase ? ClientBaseBoneName : NAME_None;
	MoveData.ControlRotation = ControlRotation;
	MoveData.CompressedMoveFlags = CompressedMoveFlags;
	MoveData.MovementMode = ClientMovementMode;
	CurrentNetworkMoveData = &MoveData;
	ServerMove_PerformMovement(MoveData);
	// MoveData is a local, so the pointer must not outlive this call.
	CurrentNetworkMoveData = nullptr;
}

void UCharacterMovementComponent::ServerMove_Implementation(float TimeStamp, const FVector& InAccel, const FVector& ClientLoc,
	uint8 CompressedMoveFlags, const FRotator& ControlRotation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName,
	uint8 ClientMovementMode)
{
	if (!HasValidData() || CharacterOwner->GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	PerformUnpackedMove(ENetworkMoveType::NewMove, TimeStamp, InAccel, ClientLoc, CompressedMoveFlags, ControlRotation, ClientMovementBase,
		ClientBaseBoneName, ClientMovementMode);
	SendClientAdjustment();
}

void UCharacterMovementComponent::ServerMoveDual_Implementation(float TimeStamp0, const FVector& InAccel0, const FVector& ClientLoc0,
	uint8 PendingFlags, float TimeStamp, const FVector& InAccel, const FVector& ClientLoc, uint8 NewFlags, const FRotator& ControlRotation,
	UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode)
{
	if (!HasValidData() || CharacterOwner->GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	// Both moves run with the one rotation, base and mode the call carries. They are answered
	// together after the second, as in the packed form.
	PerformUnpackedMove(ENetworkMoveType::PendingMove, TimeStamp0, InAccel0, ClientLoc0, PendingFlags, ControlRotation, ClientMovementBase,
		ClientBaseBoneName, ClientMovementMode);
	PerformUnpackedMove(ENetworkMoveType::NewMove, TimeStamp, InAccel, ClientLoc, NewFlags, ControlRotation, ClientMovementBase, ClientBaseBoneName,
		ClientMovementMode);
	SendClientAdjustment();
}

void UCharacterMovementComponent::ServerMoveOld_Implementation(float OldTimeStamp, const FVector& OldAccel, uint8 OldMoveFlags)
{
	if (!HasValidData() || CharacterOwner->GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	// The call carries no location, rotation or base. The zero location and the current mode are
	// only fillers, since old moves skip the error check, and no answer is sent from here.
	PerformUnpackedMove(ENetworkMoveType::OldMove, OldTimeStamp, OldAccel, FVector::ZeroVector, OldMoveFlags, CharacterOwner->GetControlRotation(),
		nullptr, NAME_None, FSavedMove_Character::PackMovementMode(MovementMode, CustomMovementMode));
}

// The common step of the server and the client's replay. A change made here affects both, which is
// what keeps their results comparable.
void UCharacterMovementComponent::MoveAutonomous(float ClientTimeStamp, float DeltaTime, uint8 CompressedFlags, const FVector& NewAccel)
{
	if (!HasValidData())
	{
		return;
	}
	// The flags come first because they carry the jump input that CheckJumpInput reads, and that
	// check precedes the movement so that a jump starts within this move.
	UpdateFromCompressedFlags(CompressedFlags);
	CharacterOwner->CheckJumpInput(DeltaTime);
	ApplyNetworkAcceleration(NewAccel);
	PerformMovement(DeltaTime);
}

// Accepts timestamps newer than the last performed one, and much older ones as a clock reset. With
// a reset interval of 240 s and a last stamp of 239.90, a stamp of 0.02 is 239.88 s older, more
// than 120, so it counts as a reset.
bool UCharacterMovementComponent::VerifyClientTimeStamp(float TimeStamp, FNetworkPredictionData_Server_Character& ServerData,
	bool& bOutTimeStampResetDetected)
{
	bOutTimeStampResetDetected = false;
	// Zero is refused as well: SendClientAdjustment reads a timestamp of 0 as having nothing to
	// answer.
	if (!std::isfinite(TimeStamp) || TimeStamp <= 0.0f)
	{
		return false;
	}
	if (TimeStamp > ServerData.CurrentClientTimeStamp)
	{
		return true;
	}
	// Far older than the last move: the client's clock restarted.
	if (ServerData.CurrentClientTimeStamp - TimeStamp > MinTimeBetweenTimeStampResets * 0.5f)
	{
		bOutTimeStampResetDetected = true;
		return true;
	}
	// The usual end for a repeated old move that did arrive the first time: with the last stamp at
	// 10.04, a repeat of 10.02 is dropped instead of being simulated twice.
	return false;
}

void UCharacterMovementComponent::ServerMoveHandleClientError(float ClientTimeStamp, float DeltaTime, const FVector& Accel,
	const FVector& RelativeClientLocation, UPrimitiveComponent* ClientMovementBase, FName ClientBaseBoneName, uint8 ClientMovementMode)
{
	FNetworkPredictionData_Server_Character* ServerData = GetPredictionData_Server_Character();
	// Where the base is here now: the client's copy of a moving base lags, but the place on it is the same.
	const FVector ClientLocation = ClientMovementBase ? BaseRelativeToWorld(ClientMovementBase, RelativeClientLocation) : RelativeClientLocation;
	// There is one slot for the answer, and each checked move overwrites it, so what is sent
	// belongs to the last one.
	FCharacterMoveResponseData& Adjustment = ServerData->PendingAdjustment;
	// A forced update skips the comparison, which matters when the base could not be resolved: the
	// location is then relative to an unknown base and cannot be compared.
	const bool bError = ServerData->bForceClientUpdate || ServerCheckClientError(ClientTimeStamp, DeltaTime, Accel, ClientLocation, ClientMovementMode);
	Adjustment.TimeStamp = ClientTimeStamp;
	Adjustment.DeltaTime = DeltaTime;
	Adjustment.bAckGoodMove = !bError;
	if (bError)
	{
		Adjustment.NewLoc = UpdatedComponent->GetComponentLocation();
		Adjustment.NewVel = Velocity;
		Adjustment.MovementMode = FSavedMove_Character::PackMovementMode(MovementMode, CustomMovementMode);
		ServerData->bForceClientUpdate = false;
	}
}

// Decides whether the client needs a correction: too far away, or in a different movement mode.
// Both distances are squared, so a limit of 9 means 3 units: 2 units off passes, 4 units off does
// not.
bool UCharacterMovementComponent::ServerCheckClientError(float ClientTimeStamp, float DeltaTime, const FVector& Accel,
	const FVector& ClientLocation, uint8 ClientMovementMode) const
{
	if (FVector::DistSquared(UpdatedComponent->GetComponentLocation(), ClientLocation) > MaxPositionErrorSquared)
	{
		return true;
	}
	// The packed byte holds the mode and the custom mode, so a difference in either is an error.
	return ClientMovementMode != FSavedMove_Character::PackMovementMode(MovementMode, CustomMovementMode);
}

void UCharacterMovementComponent::SendClientAdjustment()
{
	if (!HasValidData())
	{
		return;
	}
	FNetworkPredictionData_Server_Character* ServerData = GetPredictionData_Server_Character();
	FCharacterMoveResponseData& Adjustment = ServerData->PendingAdjustment;
	// No move has been checked since the last answer, for instance because every timestamp was
	// refused.
	if (Adjustment.TimeStamp <= 0.0f)
	{
		return;
	}
	if (!Adjustment.bAckGoodMove)
	{
		// The server continues from exactly the values the client receives, so a replay can match it to the bit.
		FillAdjustmentBase(Adjustment);
		if (Adjustment.bBaseRelativePosition)
		{
			// Rounded in the base's space and then turned back to world space, the same way the
			// client will do it. Two decimals are kept here and one for velocity, so 12.3456
			// becomes 12.35 and 12.3.
			Adjustment.NewBaseRelativeLoc = FVector_NetQuantize100::Quantize(WorldToBaseRelative(Adjustment.NewBase, Adjustment.NewLoc));
			Adjustment.NewLoc = BaseRelativeToWorld(Adjustment.NewBase, Adjustment.NewBaseRelativeLoc);
		}
		else
		{
			Adjustment.NewLoc = FVector_NetQuantize100::Quantize(Adjustment.NewLoc);
		}
		Adjustment.NewVel = FVector_NetQuantize10::Quantize(Adjustment.NewVel);
		// Without this step the server would go on from its unrounded values, and the client's
		// replay would start slightly off.
		UpdatedComponent->SetWorldLocation(Adjustment.NewLoc, false, nullptr, ETeleportType::TeleportPhysics);
		Velocity = Adjustment.NewVel;
		// Saved after the move above, so the next base update measures from the place the
		// character now has on it.
		SaveBaseLocation();
	}
	FCharacterMoveResponseDataContainer& Response = GetMoveResponseDataContainer();
	Response.ServerFillResponseData(*this, Adjustment);
	FBitWriter Writer(0, true);
	Response.Serialize(*this, Writer, GetPackageMapOf(CharacterOwner));
	// Emptied once the answer is in the writer, so the same verdict cannot be sent twice, even if
	// the size check below fails.
	Adjustment = FCharacterMoveResponseData();
	FCharacterMoveResponsePackedBits PackedBits;
	if (!PackedBits.SetFrom(Writer))
	{
		UE_LOG(LogNetPlayerMovement, Warning, TEXT("%s: the move response (%lld bits) is too large to send"), *CharacterOwner->GetName(),
			static_cast<long long>(Writer.GetNumBits()));
		return;
	}
	CharacterOwner->ClientMoveResponsePacked(PackedBits);
}

// Runs when the answer is sent. The other fields depend on bHasBase: without a base that can be
// sent, the answer falls back to a plain world location.
void UCharacterMovementComponent::FillAdjustmentBase(FCharacterMoveResponseData& Adjustment) const
{
	// The base as it is now, not as a pointer kept since the move: it may be gone.
	UPrimitiveComponent* Base = GetMovementBase();
	Adjustment.bHasBase = CanSendMovementBase(Base);
	Adjustment.NewBase = Adjustment.bHasBase ? Base : nullptr;
	Adjustment.NewBaseBoneName = Adjustment.bHasBase && CharacterOwner ? CharacterOwner->GetBasedMovement().BoneName : NAME_None;
	// A base that cannot move is still named, but the location then goes out in world space.
	Adjustment.bBaseRelativePosition = Adjustment.bHasBase && UsesRelativeLocation(Base);
}

// ---- Movement bases over the network ----

bool UCharacterMovementComponent::UsesRelativeLocation(const UPrimitiveComponent* Base)
{
	// A fixed base stands at the same place on both machines, so world coordinates are enough; a
	// moving one may be elsewhere on the other machine.
	return Base && Base->IsMovable();
}

bool UCharacterMovementComponent::CanSendMovementBase(const UPrimitiveComponent* Base)
{
	const AActor* Owner = Base ? Base->GetOwner() : nullptr;
	// The reference has to mean something on the other machine, which takes a replicated owner and
	// a component that supports networking.
	if (!Owner || !Owner->GetIsReplicated() || !Base->IsSupportedForNetworking())
	{
		return false;
	}
	// Spawned on a client only: the server has no such actor behind the reference.
	if (Owner->GetNetMode() == NM_Client && Owner->GetLocalRole() == ROLE_Authority)
	{
		return false;
	}
	// The other side can find the component either by a name that is the same on both machines or
	// because the component itself is replicated.
	return Base->IsNameStableForNetworking() || Base->GetIsReplicated();
}

// Applies the base's rotation and position but not its scale. With the base at (100, 0, 0) and a
// yaw of 90 degrees, (10, 0, 0) on the base is (100, 10, 0) in the world. Without a base the
// location passes unchanged.
FVector UCharacterMovementComponent::BaseRelativeToWorld(const UPrimitiveComponent* Base, const FVector& RelativeLocation)
{
	return Base ? Base->GetComponentLocation() + Base->GetComponentQuat().RotateVector(RelativeLocation) : RelativeLocation;
}

// The inverse of BaseRelativeToWorld: (100, 10, 0) in that example gives (10, 0, 0) again. The two
// must change together, since corrections pass through both.
FVector UCharacterMovementComponent::WorldToBaseRelative(const UPrimitiveComponent* Base, const FVector& WorldLocation)
{
	return Base ? Base->GetComponentQuat().Inverse().RotateVector(WorldLocation - Base->GetComponentLocation()) : WorldLocation;
}

// ---- Simulated proxies ----

void UCharacterMovementComponent::SmoothCorrection(const FVector& OldLocation, const FQuat& OldRotation, const FVector& NewLocation,
	const FQuat& NewRotation)
{
	if (!HasValidData())
	{
		return;
	}
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	const FVector Jump = OldLocation - NewLocation;
	// Past this distance the mesh jumps along with the character instead of sliding through the
	// space between.
	if (!bNetworkSmoothingEnabled || Jump.SizeSquared() > static_cast<double>(ClientData->NoSmoothNetUpdateDist) * ClientData->NoSmoothNetUpdateDist)
	{
		ClientData->MeshTranslationOffset = FVector::ZeroVector;
		bNetworkSmoothingComplete = true;
	}
	else
	{
		// Keeps the mesh where it was seen. At x = 100 with an offset of 5 it is drawn at 105; a
		// correction to 120 gives a jump of -20 and an offset of -15, which is 105 again. If the
		// clamp cuts the offset, the mesh does jump by the excess.
		ClientData->MeshTranslationOffset = (ClientData->MeshTranslationOffset + Jump).GetClampedToMaxSize(ClientData->MaxSmoothNetUpdateDist);
		bNetworkSmoothingComplete = ClientData->MeshTranslationOffset.IsZero();
	}
	ApplyMeshTranslationOffset();
}

void UCharacterMovementComponent::SmoothClientPosition(float DeltaSeconds)
{
	if (!HasValidData() || bNetworkSmoothingComplete || DeltaSeconds <= 0.0f)
	{
		return;
	}
	FNetworkPredictionData_Client_Character* ClientData = GetPredictionData_Client_Character();
	FVector& Offset = ClientData->MeshTranslationOffset;
	// A share of what is left, not of the original offset, so the mesh slows down as it closes in.
	// An offset of 10 with a smoothing time of 0.1 s and a 0.016 s frame moves 1.6. A smoothing
	// time of zero finishes at once.
	const double Alpha = ClientData->SmoothNetUpdateTime > 0.0f ? FMath::Min(1.0, static_cast<double>(DeltaSeconds) / ClientData->SmoothNetUpdateTime) : 1.0;
	FVector Step = -Offset * Alpha;
	// The mesh never outruns what the character could move itself.
	const double Speed = FMath::Max(Velocity.Size(), static_cast<double>(FMath::Max(GetMaxSpeed(), MaxWalkSpeed)));
	const double MaxStep = Speed * DeltaSeconds;
	if (Step.SizeSquared() > MaxStep * MaxStep)
	{
		Step = Step.GetSafeNormal() * MaxStep;
	}
	Offset += Step;
	// Within a tenth of a millimetre the rest is not visible.
	if (Offset.SizeSquared() < 1.0e-4)
	{
		Offset = FVector::ZeroVector;
		bNetworkSmoothingComplete = true;
	}
	ApplyMeshTranslationOffset();
}

// Swaps the offset already on the mesh for the current one, so repeated calls do not add up.
void UCharacterMovementComponent::ApplyMeshTranslationOffset()
{
	// Without prediction data no offset was ever applied, so it is not created here.
	if (!ClientPredictionData || !CharacterOwner || !UpdatedComponent)
	{
		return;
	}
	USkeletalMeshComponent* Mesh = CharacterOwner->GetMesh();
	if (!Mesh)
	{
		return;
	}
	FNetworkPredictionData_Client_Character& ClientData = *ClientPredictionData;
	// Relative to where the mesh would be without smoothing, so crouch offsets made meanwhile are kept.
	const FVector Unsmoothed = Mesh->GetRelativeLocation() - ClientData.AppliedMeshOffset;
	// The offset is kept in world space, while the mesh's location is relative to the updated
	// component, so it is turned into that component's space. After the character turns, this must
	// be worked out again.
	const FVector NewApplied = bNetworkSmoothingComplete ? FVector::ZeroVector
														 : UpdatedComponent->GetComponentQuat().UnrotateVector(ClientData.MeshTranslationOffset);
	Mesh->SetRelativeLocation(Unsmoothed + NewApplied);
	// Remembered so the next call can subtract exactly what was added here.
	ClientData.AppliedMeshOffset = NewApplied;
}
