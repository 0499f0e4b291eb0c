// Collision the generator makes at run time on every machine has no name shared over the network, so it never
// becomes the movement base of a player or a stalker: they move on it with absolute corrections. Ordinary moving
// platforms and generated platforms marked net addressable still serve as bases.

#include "Core/FileHelper.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Json/JsonValue.h"
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/World/CollisionOwnerRegistry.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
// A box made as generated room geometry is: owned by the generator, movable and registered.
UBoxComponent* MakeGeneratedFloor(AOstrelLevelGenerator& Generator)
{
	UBoxComponent* Floor = NewObject<UBoxComponent>(&Generator);
	Floor->SetMobility(EComponentMobility::Movable);
	Floor->RegisterComponent();
	return Floor;
}

// The component under the character as its walkable current floor, then the base taken from that floor.
void StandOn(UCharacterMovementComponent& Movement, AOstrelLevelGenerator& Generator, UPrimitiveComponent& Floor)
{
	// A hand-made hit takes the place of a real floor sweep, so the check needs neither physics
	// nor placed geometry.
	FHitResult Hit(1.0f);
	Hit.bBlockingHit = true;
	// The hit stores registry keys for its actor and component, and GetComponent() later has to
	// lead from the key back to this floor.
	Hit.ActorKey = CollisionOwnerRegistry::KeyOf(&Generator);
	Hit.ComponentKey = CollisionOwnerRegistry::KeyOf(&Floor);
	Hit.ImpactPoint = FVector::ZeroVector;
	Hit.Location = FVector::ZeroVector;
	// Both normals point straight up, which describes a level floor.
	Hit.Normal = FVector(0.0, 0.0, 1.0);
	Hit.ImpactNormal = FVector(0.0, 0.0, 1.0);
	// The last argument marks the floor as walkable. CurrentFloor must be filled before the next
	// call, which derives the base from it.
	Movement.CurrentFloor.SetFromSweep(Hit, 1.0f, true);
	Movement.SetBaseFromFloor(Movement.CurrentFloor);
}

// Spawns a plain actor with a movable box as its root, the ordinary kind of platform that may
// serve as a base. Gives null when the actor cannot be spawned.
UPrimitiveComponent* MovingPlatform(const OstrelChecks::FCheckWorld& World)
{
	AActor* Platform = World->SpawnActor(AActor::StaticClass());
	if (!Platform)
	{
		return nullptr;
	}
	UBoxComponent* Box = NewObject<UBoxComponent>(Platform);
	Box->SetMobility(EComponentMobility::Movable);
	Platform->SetRootComponent(Box);
	Box->RegisterComponent();
	return Box;
}
} // namespace

// Puts the player and two stalker classes through the same sequence: a generated floor gives no
// base, an ordinary platform does, and so does the generated floor once it is net addressable. The
// refusals have to come first, because marking the floor changes its answer for the rest of the
// sequence.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelProceduralMovementBaseTest, "Ostrel.Foundation.ProceduralMovementBase", OstrelChecks::EditorCheckFlags)

bool FOstrelProceduralMovementBaseTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	// Without a world all three pointers stay null, so the single fixture check below covers that
	// case too.
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	AOstrelPlayer* Player = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	UPrimitiveComponent* Platform = World ? MovingPlatform(World) : nullptr;
	if (!TestTrue(TEXT("Movement base fixture exists"), Generator && Player && Platform))
	{
		return false;
	}

	// The player.
	if (UOstrelCharacterMovement* Movement = Player->GetOstrelMovement())
	{
		UBoxComponent* Floor = MakeGeneratedFloor(*Generator);
		TestFalse(TEXT("Procedural floor cannot resolve by a shared network name"), Floor->IsNameStableForNetworking());
		StandOn(*Movement, *Generator, *Floor);
		TestNull(TEXT("Independent generated floor uses absolute corrections"), Player->GetMovementBase());
		// Refusing the base must not cost the character its floor: the floor stays walkable and
		// its hit still names the component.
		TestTrue(TEXT("Generated collision remains the walkable floor"), Movement->CurrentFloor.IsWalkableFloor());
		TestTrue(TEXT("Floor hit survives base filtering"), Movement->CurrentFloor.HitResult.GetComponent() == Floor);
		// Sets the base directly and not through the floor result, so the refusal has to hold on
		// this path as well.
		Movement->SetBase(Floor, NAME_None, true);
		TestNull(TEXT("Primitive overload also refuses unresolved generated base"), Player->GetMovementBase());
		// Also makes the base non-null, so the last check of this block sees a real change from
		// the platform to the floor.
		Movement->SetBase(Platform, NAME_None, true);
		TestTrue(TEXT("Ordinary moving platform still supports based movement"), Player->GetMovementBase() == Platform);
		Floor->SetNetAddressable();
		Movement->SetBase(Floor, NAME_None, true);
		TestTrue(TEXT("Explicitly network-addressable generated platform retains its base"), Player->GetMovementBase() == Floor);
	}

	// The stalkers, native and as saved.
	const bool bObserveOnly = FParse::Param(FCommandLine::Get(), TEXT("ObserveStalkerBase"));
	TArray<TSharedPtr<FJsonValue>> Entities;
	UClass* SavedStalker = LoadClass<AOstrelStalker>(nullptr, TEXT("/Game/Blueprints/Level0/BP_OstrelStalker.BP_OstrelStalker_C"));
	if (TestNotNull(TEXT("Actual saved Smiler Blueprint exists"), SavedStalker))
	{
		// The saved Blueprint can carry its own component settings, so it is tested beside the
		// native class, and the entry records which movement class each one really uses.
		for (UClass* StalkerClass : {AOstrelStalker::StaticClass(), SavedStalker})
		{
			AOstrelStalker* Stalker = Cast<AOstrelStalker>(World->SpawnActor(StalkerClass));
			UCharacterMovementComponent* Movement = Stalker ? Stalker->GetCharacterMovement() : nullptr;
			if (!TestNotNull(TEXT("Smiler fixture exists"), Movement))
			{
				continue;
			}
			UBoxComponent* Floor = MakeGeneratedFloor(*Generator);
			StandOn(*Movement, *Generator, *Floor);
			// Recorded before the SetBase calls below, which would replace the base that standing
			// on the floor produced.
			const TSharedRef<FJsonObject> Entry = MakeShared<FJsonObject>();
			Entry->SetStringField(TEXT("entity_class"), StalkerClass->GetPathName());
			Entry->SetStringField(TEXT("movement_class"), Movement->GetClass()->GetPathName());
			Entry->SetBoolField(TEXT("retains_unresolved_generated_base"), Stalker->GetMovementBase() == Floor);
			Entry->SetBoolField(TEXT("walkable_floor_retained"), Movement->CurrentFloor.IsWalkableFloor());
			Entities.Add(MakeShared<FJsonValueObject>(Entry));
			if (!bObserveOnly)
			{
				TestNull(TEXT("Smiler replication excludes independent generated base"), Stalker->GetMovementBase());
			}
			TestTrue(TEXT("Smiler retains its walkable floor"), Movement->CurrentFloor.IsWalkableFloor());
			TestTrue(TEXT("Smiler preserves collision floor hit"), Movement->CurrentFloor.HitResult.GetComponent() == Floor);
			Movement->SetBase(Platform, NAME_None, true);
			TestTrue(TEXT("Smiler still supports ordinary moving platforms"), Stalker->GetMovementBase() == Platform);
			Floor->SetNetAddressable();
			Movement->SetBase(Floor, NAME_None, true);
			TestTrue(TEXT("Smiler retains explicitly addressable generated platform"), Stalker->GetMovementBase() == Floor);
		}
	}

	// Written even when the Blueprint is missing or a fixture fails; the list is then shorter or
	// empty.
	const TSharedRef<FJsonObject> Evidence = MakeShared<FJsonObject>();
	Evidence->SetArrayField(TEXT("entities"), Entities);
	FString Text;
	FJsonSerializer::Serialize(Evidence, TJsonWriterFactory<>::Create(&Text));
	const FString Path = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("CameraDefaultsAudit"),
		bObserveOnly ? TEXT("stalker-bases-before.json") : TEXT("stalker-bases-after.json"));
	TestTrue(TEXT("Movement base evidence written"), FFileHelper::SaveStringToFile(Text, *Path));
	World.Destroy();
	return true;
}
