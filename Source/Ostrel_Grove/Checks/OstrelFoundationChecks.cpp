/*
 * Bodies of the small function objects and helpers that foundation checks use to place players and
 * boxes, drive input, act as a grant's commit step and measure meshes. The two player spawners
 * share AddThemeState, which writes a player's theme and layer into the generator's list directly.
 * Spawners hand back null, or add nothing, when the actor cannot be made, so the calling check has
 * to test for that.
 */
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Automation/AutomationTestBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace OstrelFoundationChecks
{
namespace
{
// A runner stands this far above its floor.
constexpr double RunnerHeight = 91.0;
// The upper chase layer's floor.
constexpr double UpperChaseFloorZ = 1000000.0;

// The offset is passed separately from the theme because the callers differ: a chase runner gets 0
// whatever its theme, a policy player gets the theme's own value.
void AddThemeState(AOstrelLevelGenerator& Generator, AOstrelPlayer& Pawn, UOstrelLevelTheme* Theme, int32 LayerIndex, float LevelZOffset)
{
	FPlayerThemeState State;
	State.PlayerPawn = &Pawn;
	State.CurrentTheme = Theme;
	State.LevelZOffset = LevelZOffset;
	State.LayerIndex = LayerIndex;
	Generator.PlayerThemeStates.Add(State);
}
} // namespace

AOstrelPlayer* SpawnChaseRunner::operator()(UOstrelLevelTheme* Theme, int32 LayerIndex, double DistanceY) const
{
	// The null test keeps a runner without a theme on the lower floor even when no upper theme was
	// given, as two null pointers would compare equal. An upper runner starts at Z 1000000 + 91 =
	// 1000091.
	const double FloorZ = (Theme && Theme == UpperChaseTheme) ? UpperChaseFloorZ : 0.0;
	const FVector Location(0.0, DistanceY, FloorZ + RunnerHeight);
	AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(World.SpawnActor(AOstrelPlayer::StaticClass(), &Location));
	if (Pawn)
	{
		Pawn->LevelGenerator = &Generator;
		AddThemeState(Generator, *Pawn, Theme, LayerIndex, 0.0f);
	}
	return Pawn;
}

AOstrelPlayer* SpawnPolicyPlayer::operator()(UOstrelLevelTheme* Theme, int32 LayerIndex) const
{
	AOstrelPlayer* Pawn = Cast<AOstrelPlayer>(World.SpawnActor(AOstrelPlayer::StaticClass()));
	if (Pawn)
	{
		Pawn->LevelGenerator = &Generator;
		if (UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement())
		{
			Movement->SetMovementMode(MOVE_Walking);
		}
		// A player without a theme is allowed and gets offset 0.
		AddThemeState(Generator, *Pawn, Theme, LayerIndex, Theme ? Theme->LevelZOffset : 0.0f);
	}
	return Pawn;
}

void SpawnSupportBox::operator()(const FVector& Centre, const FVector& HalfExtents) const
{
	AActor* Support = World.SpawnActor(AActor::StaticClass());
	if (!Support)
	{
		return;
	}
	UBoxComponent* Box = NewObject<UBoxComponent>(Support);
	Support->SetRootComponent(Box);
	Box->SetBoxExtent(HalfExtents);
	Box->SetWorldLocation(Centre);
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	// Size, place and collision profile are set first, so the body is created with them on
	// registration.
	Box->RegisterComponent();
	Boxes.Add(Box);
}

bool DriveAxisKey::operator()(const FKey& Key, float Value) const
{
	for (const FInputAxisKeyBinding& Binding : Input.AxisKeyBindings)
	{
		if (Binding.AxisKey == Key)
		{
			Binding.AxisDelegate.ExecuteIfBound(Value);
			// True means that a binding exists, even if its delegate is unbound and nothing ran.
			// Later bindings of the same key are not called.
			return true;
		}
	}
	return false;
}

bool IsBoundEscapeKey(const FInputKeyBinding& Binding)
{
	return Binding.Key == EKeys::Escape && Binding.KeyDelegate.IsBound();
}

bool NameOrder::operator()(const UObject& A, const UObject& B) const
{
	return A.GetName().Compare(B.GetName(), ESearchCase::IgnoreCase) < 0;
}

bool RejectCommit::operator()() const
{
	// The count is taken while the grant is still open, so it shows that the items are in the
	// inventory before the commit is decided.
	Check.TestEqual(TEXT("Commit sees the candidate inventory"), Inventory.CountItemsOfType(&Supply), 3);
	return false;
}

bool CommitRecoverySnapshot::operator()() const
{
	// The count is read when the commit runs, so the saved body includes the items being granted.
	const FString Body = FString::Printf(TEXT("{\"account_id\":\"test-account\",\"life_id\":0,\"revision\":2,\"inventory_count\":%d}"),
		Inventory.CountItemsOfType(&Supply));
	FString Error;
	// The result goes back to the grant as its commit decision; the error text is dropped.
	return FOstrelServerStore::ConsumeLootClaim(ClaimDirectory, ClaimKey, TransactionId, TEXT("test-account"), Body, Error);
}

TArray<FBox> PieceBoxes(const UStaticMeshComponent& Component)
{
	TArray<FBox> Boxes;
	const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(&Component);
	if (!Instanced || !Instanced->GetStaticMesh())
	{
		// A plain component, or an instanced one without a mesh, gives one box from its bounds. An
		// instanced one with a mesh but no instances gives an empty list.
		Boxes.Add(Component.Bounds.GetBox());
		return Boxes;
	}
	const FBoxSphereBounds Bounds = Instanced->GetStaticMesh()->GetBounds();
	for (int32 Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
	{
		FTransform Transform;
		Instanced->GetInstanceTransform(Index, Transform, true);
		// Starts as an empty box, so the first corner added defines it and the origin is not drawn
		// in.
		FBox Box(ForceInit);
		for (int32 Corner = 0; Corner < 8; ++Corner)
		{
			// The three bits of Corner choose the sides on X, Y and Z: 5 is binary 101, giving +X,
			// -Y, +Z. Eight corners are needed because a rotated instance can have its extremes at
			// any of them.
			Box += Transform.TransformPosition(
				Bounds.Origin + FVector((Corner & 1) ? 1 : -1, (Corner & 2) ? 1 : -1, (Corner & 4) ? 1 : -1) * Bounds.BoxExtent);
		}
		Boxes.Add(Box);
	}
	return Boxes;
}
} // namespace OstrelFoundationChecks
