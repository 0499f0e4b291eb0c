#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Actor.h"

#include "OstrelMenuScene.generated.h"

class AOstrelPlayer;
class UAnimSequence;
class UAudioComponent;
class UCameraComponent;
class UMaterialInterface;
class UOstrelLevelTheme;
class UProceduralMeshComponent;
class USkeletalMeshComponent;
class USoundBase;
class UStaticMesh;
class UStaticMeshComponent;

// The backdrop behind the main menu: a concrete tunnel hall with three bays, two preview rooms dressed as Level 0
// and the Poolrooms, warm rectangular lights, three animated workers and quiet music, seen through a camera that
// glides along a closed 90 s loop. Only machines that render build it; it never replicates and nothing in it
// collides.
UCLASS()
class AOstrelMenuScene : public AActor
{
	GENERATED_BODY()

public:
	explicit AOstrelMenuScene(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Builds the whole set once; later calls do nothing.
	void BuildHubScene();
	// Advances time, the camera, the workers and the music volume. A non-finite delta changes nothing.
	void AdvanceMenuAnimation(float DeltaSeconds);

	// The camera's position and look target on the loop at a time (seconds, any value).
	static void EvaluateCameraLoop(double Seconds, FVector& OutPosition, FVector& OutTarget);

	UPROPERTY(VisibleAnywhere, Category = "Hub")
	TObjectPtr<UCameraComponent> Camera;
	UPROPERTY(VisibleAnywhere, Category = "Hub")
	TObjectPtr<UProceduralMeshComponent> Vault;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UStaticMesh> Cube;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UStaticMesh> HubShell;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UStaticMesh> HubOutpost;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UMaterialInterface> Concrete;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UMaterialInterface> Road;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UMaterialInterface> Metal;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UMaterialInterface> Amber;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TSubclassOf<AOstrelPlayer> WorkerSource;
	UPROPERTY(Transient)
	TArray<TObjectPtr<USkeletalMeshComponent>> Workers;
	UPROPERTY(VisibleAnywhere, Category = "Hub")
	TObjectPtr<UAudioComponent> Score;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<USoundBase> MenuScore;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UAnimSequence> WorkerInspection;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UAnimSequence> WorkerKeyAction;
	UPROPERTY(EditAnywhere, Category = "Hub")
	TObjectPtr<UAnimSequence> WorkerSuppliesAction;

	// Per worker, 1 while it walks its patrol.
	TArray<uint8> WorkerWalking;
	double MenuAnimationSeconds = 0.0;
	bool bHubBuilt = false;
	bool bMenuCameraPlaced = false;

private:
	UStaticMeshComponent* AddHubBox(const FVector& Centre, const FVector& Size, UMaterialInterface* Material);
	void AddAuthoredHubMesh(UStaticMesh* Mesh);
	UMaterialInterface* MakeHubSurfaceMaterial(UMaterialInterface* Material);
	void AddRectLight(const FVector& Location, const FRotator& Rotation, float Lumens, float AttenuationRadius, float SourceWidth,
		float SourceHeight, const FLinearColor& Color);
	void BuildFallbackHall();
	void BuildVault();
	void BuildBay(int32 Bay, double BayX, double PreviousOpeningEnd);
	void BuildPreviewRoom(int32 Bay, double BayX, const UOstrelLevelTheme* Theme);
	void BuildFallbackProps();
	void BuildWorkers();
	void PlaceWorkers(bool bAnimated);
};
