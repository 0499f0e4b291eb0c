/*
 * Puts an item stack into the world as an actor that shows its mesh and goes whole into a player's
 * inventory. Overlaps, TryPickup and the client request all lead to RunServerPickup, which works
 * only on the authority, checks the player and the reach, and closes bCanPickup while
 * AddToInventory runs. Success destroys the pickup and failure opens it again. A stack with a
 * claim key also has its claim recorded, through the game mode on a dedicated server and by a
 * direct write elsewhere. UpdateVisuals sets the mesh and the base offset around which Tick bobs
 * it.
 */
#include "Ostrel_Grove/Items/OstrelItemPickup.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/CoreNet.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Audio/OstrelAudioSubsystem.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

AOstrelItemPickup::AOstrelItemPickup()
{
	PrimaryActorTick.bCanEverTick = true;
	SetReplicates(true);
	bAlwaysRelevant = false;

	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);
	MeshComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("MeshComponent"));
	MeshComponent->SetupAttachment(Root);
	MeshComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	MeshComponent->SetCastShadow(false);
	InteractionSphere = CreateDefaultSubobject<USphereComponent>(TEXT("InteractionSphere"));
	InteractionSphere->SetupAttachment(Root);
	InteractionSphere->InitSphereRadius(PickupRadius);
	InteractionSphere->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	// Everything is ignored first and pawns are then let back in, so the order of these two calls
	// matters.
	InteractionSphere->SetCollisionResponseToAllChannels(ECR_Ignore);
	InteractionSphere->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
	InteractionSphere->SetGenerateOverlapEvents(true);
	InteractionSphere->OnComponentBeginOverlap.AddDynamic(this, &AOstrelItemPickup::OnOverlapBegin);
}

// The loot claim, radius, sound and animation settings are not sent, so a change made to them on
// the server stays there.
void AOstrelItemPickup::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelItemPickup, ItemData);
	DOREPLIFETIME(AOstrelItemPickup, StackCount);
	DOREPLIFETIME(AOstrelItemPickup, Durability);
	DOREPLIFETIME(AOstrelItemPickup, bCanPickup);
}

void AOstrelItemPickup::BeginPlay()
{
	Super::BeginPlay();
	// A dedicated server shows no mesh, so it saves the tick.
	if (IsNetMode(NM_DedicatedServer) || !bAnimatePickup)
	{
		SetActorTickEnabled(false);
	}
	// A random starting phase keeps neighbouring pickups from bobbing in step.
	BobTime = static_cast<float>(FMath::Rand()) / 32767.0f * 2.0f * UE_PI;
	UpdateVisuals();
}

void AOstrelItemPickup::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	if (!bAnimatePickup)
	{
		return;
	}
	BobTime += DeltaTime;
	if (MeshComponent)
	{
		// The height is worked out from MeshBaseOffset each time, so the bob cannot drift. With
		// amplitude 5 and speed 2 the mesh swings 5 cm either way about every 3.14 seconds.
		MeshComponent->SetRelativeLocation(MeshBaseOffset + FVector(0.0, 0.0, BobAmplitude * FMath::Sin(BobTime * BobSpeed)));
		FRotator Rotation = MeshComponent->GetRelativeRotation();
		Rotation.Yaw += RotationSpeed * DeltaTime;
		MeshComponent->SetRelativeRotation(Rotation);
	}
}

// A null definition leaves the pickup as it was, and a count of 0 or less becomes 1. The visuals
// are refreshed here because OnRep_ItemData serves only the receiving clients.
void AOstrelItemPickup::InitializePickup(UOstrelItem* ItemDef, int32 Count, float InitialDurability)
{
	if (!ItemDef)
	{
		return;
	}
	ItemData = ItemDef;
	Durability = InitialDurability;
	StackCount = FMath::Max(Count, 1);
	UpdateVisuals();
}

void AOstrelItemPickup::SetLootClaim(const FString& InClaimDirectory, const FString& InClaimKey)
{
	if (HasAuthority())
	{
		ClaimDirectory = InClaimDirectory;
		ClaimKey = InClaimKey;
	}
}

void AOstrelItemPickup::IgnoreOverlapsOfNow(AOstrelPlayer* Dropper)
{
	IgnoredDropper = Dropper;
	DropTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
}

bool AOstrelItemPickup::TryPickup(AOstrelPlayer* Player)
{
	if (!Player || !bCanPickup)
	{
		return false;
	}
	if (!HasAuthority())
	{
		ServerPickup(Player);
		return true;
	}
	return RunServerPickup(Player);
}

// A null player fails validation, for which the engine disconnects the calling client.
bool AOstrelItemPickup::ServerPickup_Validate(AOstrelPlayer* Player)
{
	return Player != nullptr;
}

void AOstrelItemPickup::ServerPickup_Implementation(AOstrelPlayer* Player)
{
	// A remote request acts only for the pawn of the connection that sent it, never for another player's pawn.
	const UNetConnection* Connection = Player ? Player->GetNetConnection() : nullptr;
	if (!Connection || Connection != GetNetConnection())
	{
		return;
	}
	RunServerPickup(Player);
}

void AOstrelItemPickup::OnOverlapBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(OtherActor);
	if (!HasAuthority() || !Player || !bCanPickup)
	{
		return;
	}
	const UWorld* World = GetWorld();
	// World time stands still within a frame, so the exact comparison covers just the frame of the
	// drop. The dropper can take the stack back with an overlap that begins later.
	if (IgnoredDropper.Get() == Player && World && World->GetTimeSeconds() == DropTime)
	{
		return;
	}
	RunServerPickup(Player);
}

void AOstrelItemPickup::OnRep_ItemData()
{
	UpdateVisuals();
}

bool AOstrelItemPickup::IsWithinReach(const AOstrelPlayer& Player) const
{
	// Infinity is refused here too, not cut down to MaxPickupReach.
	if (!FMath::IsFinite(PickupRadius))
	{
		return false;
	}
	const UCapsuleComponent* Capsule = Player.GetCapsuleComponent();
	double Radius = 0.0;
	double HalfAxis = 0.0;
	if (Capsule)
	{
		const FVector Scale = Capsule->GetComponentScale();
		Radius = Capsule->GetUnscaledCapsuleRadius() * FMath::Min(Scale.X, Scale.Y);
		// Half the length of the capsule's straight part: a radius of 34 and a half height of 88
		// give 54. A capsule no taller than its own width gives 0 and counts as a sphere.
		HalfAxis = FMath::Max(Capsule->GetUnscaledCapsuleHalfHeight() * Scale.Z - Radius, 0.0);
	}
	const USceneComponent* PlayerRoot = Player.GetRootComponent();
	const FVector Base = PlayerRoot ? PlayerRoot->GetComponentLocation() : FVector::ZeroVector;
	const FVector Up = PlayerRoot ? PlayerRoot->GetUpVector() : FVector(0.0, 0.0, 1.0);
	const FVector Point = GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
	// The point of the capsule's axis nearest to the pickup.
	const double Along = FMath::Clamp(FVector::DotProduct(Point - Base, Up), -HalfAxis, HalfAxis);
	const FVector Nearest = Base + Up * Along;
	// A negative PickupRadius counts as 0. A radius of 500 counts as 300, so a capsule of radius
	// 34 reaches 334 cm from its axis.
	const double Reach = FMath::Clamp(static_cast<double>(PickupRadius), 0.0, static_cast<double>(MaxPickupReach)) + Radius;
	return FVector::Dist(Point, Nearest) <= Reach;
}

bool AOstrelItemPickup::RunServerPickup(AOstrelPlayer* Player)
{
	if (!HasAuthority() || !Player || Player->IsActorBeingDestroyed() || Player->GetWorld() != GetWorld() || !bCanPickup ||
		!Player->CanAcceptGameplayInput() || !IsWithinReach(*Player))
	{
		return false;
	}
	// Closed before loading and adding, so that a second attempt started during this one is turned
	// away.
	bCanPickup = false;
	UOstrelItem* ItemDef = ItemData.LoadSynchronous();
	UOstrelInventory* Inventory = Player->Inventory;
	// Space is checked before AddToInventory, so a full inventory does not use up a loot claim.
	if (!ItemDef || !Inventory || !Inventory->HasSpaceForItem(ItemDef, StackCount, Durability) || !AddToInventory(*Player, *ItemDef))
	{
		bCanPickup = true;
		return false;
	}
	if (USoundBase* Sound = PickupSound.IsNull() ? nullptr : PickupSound.LoadSynchronous())
	{
		// The multicast goes out through this actor, so it has to come before Destroy.
		MulticastPlayPickupSound(Sound, GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector);
	}
	Destroy();
	return true;
}

void AOstrelItemPickup::MulticastPlayPickupSound_Implementation(USoundBase* Sound, const FVector& Location)
{
	if (Sound)
	{
		UOstrelAudioSubsystem::PlayEffectAtLocation(this, Sound, Location, 1.0f, 1.0f);
	}
}

// Needs a player whose Inventory is not null, which RunServerPickup has checked.
bool AOstrelItemPickup::AddToInventory(AOstrelPlayer& Player, UOstrelItem& ItemDef)
{
	UOstrelInventory& Inventory = *Player.Inventory;
	// An empty key marks a stack without a claim, which is simply added.
	if (ClaimKey.IsEmpty())
	{
		return Inventory.AddItem(&ItemDef, StackCount, Durability) == EInventoryResult::Success;
	}
	if (IsNetMode(NM_DedicatedServer))
	{
		AOstrelGameMode* GameMode = GetWorld()->GetAuthGameMode<AOstrelGameMode>();
		if (!GameMode)
		{
			return false;
		}
		APlayerController* PC = Player.GetController<APlayerController>();
		const FString Directory = ClaimDirectory;
		const FString Key = ClaimKey;
		// The callback holds references to the local Directory and Key, so it must not be kept
		// beyond this call.
		return Inventory.AddItemTransactional(&ItemDef, StackCount, Durability,
				   [GameMode, PC, &Directory, &Key]() { return GameMode->CommitLootClaimWithSave(PC, Directory, Key); }) ==
			   EInventoryResult::Success;
	}
	FString Error;
	// The claim is written before the add, so a refused write leaves the inventory untouched and
	// the stack in the world.
	if (!FOstrelServerStore::WriteLootClaim(ClaimDirectory, ClaimKey, Error))
	{
		UE_LOG(LogTemp, Error, TEXT("Generated loot consumption refused: %s"), *Error);
		return false;
	}
	return Inventory.AddItem(&ItemDef, StackCount, Durability) == EInventoryResult::Success;
}

void AOstrelItemPickup::UpdateVisuals()
{
	if (IsNetMode(NM_DedicatedServer) || !MeshComponent)
	{
		return;
	}
	const UOstrelItem* ItemDef = ItemData.LoadSynchronous();
	// Cleared first, so a missing item or mesh shows nothing instead of the previous mesh.
	MeshComponent->SetStaticMesh(nullptr);
	UStaticMesh* Mesh = ItemDef && !ItemDef->WorldMesh.IsNull() ? ItemDef->WorldMesh.LoadSynchronous() : nullptr;
	if (!Mesh)
	{
		return;
	}
	MeshComponent->SetStaticMesh(Mesh);
	MeshComponent->SetRelativeScale3D(ItemDef->WorldMeshScale);
	// The mesh stands on the pickup's origin, which rests just above its surface.
	const FBoxSphereBounds Bounds = Mesh->GetBounds();
	// With an origin at 10, an extent of 30 and a scale of 2 the bottom lies at -40, so the mesh
	// is raised by 40.
	const double BoundsBottom = (Bounds.Origin.Z - Bounds.BoxExtent.Z) * ItemDef->WorldMeshScale.Z;
	MeshBaseOffset = FVector(0.0, 0.0, -BoundsBottom);
	MeshComponent->SetRelativeLocation(MeshBaseOffset);
}
