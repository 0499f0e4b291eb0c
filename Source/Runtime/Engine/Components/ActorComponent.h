#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/ActorTickFunction.h"
#include "Engine/GameFramework/EngineTypes.h"

#include "ActorComponent.generated.h"

class AActor;
class UWorld;

// How a component came to be: made by its actor's constructor, or added at run time.
UENUM()
enum class EComponentCreationMethod : uint8
{
	Native,
	SimpleConstructionScript,
	UserConstructionScript,
	Instance,
};

// A reusable part of an actor. It lives in a world once registered (its actor registers it as it spawns;
// RegisterComponent does it for one made later), ticks from its owner's BeginPlay on when it can, and is active
// (doing its work) when bAutoActivate asked for it or Activate was called.
UCLASS(Abstract, BlueprintType, Blueprintable)
class UActorComponent : public UObject
{
	GENERATED_BODY()

public:
	explicit UActorComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	FActorComponentTickFunction PrimaryComponentTick;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FName> ComponentTags;
	bool ComponentHasTag(FName Tag) const { return Tag != NAME_None && ComponentTags.Contains(Tag); }

	// Registered automatically when its actor registers its components.
	UPROPERTY()
	bool bAutoRegister = true;
	// Activated when registered.
	UPROPERTY(EditAnywhere)
	bool bAutoActivate = false;
	void SetAutoActivate(bool bNewAutoActivate) { bAutoActivate = bNewAutoActivate; }
	// InitializeComponent runs only for components that ask for it.
	bool bWantsInitializeComponent = false;

	UPROPERTY()
	EComponentCreationMethod CreationMethod = EComponentCreationMethod::Native;

	// ---- Owner and world ----
	AActor* GetOwner() const { return OwnerPrivate; }
	template <typename T>
	T* GetOwner() const
	{
		return Cast<T>(GetOwner());
	}
	UWorld* GetWorld() const override;
	ENetMode GetNetMode() const;
	bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
	ENetRole GetOwnerRole() const;
	bool IsNetSimulating() const;

	// ---- Registration ----
	// Registers with the owner's world (or, for a component without owner, the world given).
	void RegisterComponent();
	void RegisterComponentWithWorld(UWorld* InWorld);
	void UnregisterComponent();
	void ReregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	virtual void RegisterComponentTickFunctions(bool bRegister);
	void RegisterAllComponentTickFunctions(bool bRegister) { RegisterComponentTickFunctions(bRegister); }

	// ---- Life cycle ----
	virtual void InitializeComponent();
	virtual void UninitializeComponent();
	bool HasBeenInitialized() const { return bHasBeenInitialized; }
	virtual void BeginPlay();
	virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
	bool HasBegunPlay() const { return bHasBegunPlay; }
	// Unregisters the component, ends its play, detaches it from its owner and marks it as garbage.
	virtual void DestroyComponent(bool bPromoteChildren = false);
	UFUNCTION(BlueprintCallable)
	void K2_DestroyComponent(UObject* Object) { DestroyComponent(); }
	bool IsBeingDestroyed() const { return bIsBeingDestroyed; }
	virtual void OnComponentCreated();
	virtual void OnComponentDestroyed(bool bDestroyingHierarchy);

	// ---- Navigation ----
	// Whether the component may ever shape navigation data; navigation bounds read only components that may.
	bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }
	void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }

	// ---- Activation ----
	virtual void Activate(bool bReset = false);
	virtual void Deactivate();
	void SetActive(bool bNewActive, bool bReset = false);
	void ToggleActive() { SetActive(!IsActive()); }
	bool IsActive() const { return bIsActive; }
	bool ShouldActivate() const;

	// ---- Tick ----
	virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) {}
	void SetComponentTickEnabled(bool bEnabled);
	bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
	void SetComponentTickInterval(float TickInterval);
	float GetComponentTickInterval() const { return PrimaryComponentTick.TickInterval; }
	void SetTickGroup(ETickingGroup NewTickGroup) { PrimaryComponentTick.TickGroup = NewTickGroup; }
	void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
	void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);

	// ---- Replication ----
	// A replicated component travels with its replicated owner: its replicated properties (under the owner's
	// conditions) and its remote calls, which go where its owner's would.
	void SetIsReplicated(bool bShouldReplicate) { bReplicates = bShouldReplicate; }
	bool GetIsReplicated() const { return bReplicates; }
	bool IsSupportedForNetworking() const override { return true; }
	// A component made at run time the same way on every machine may be named over the network once it is marked.
	void SetNetAddressable() { bNetAddressable = true; }
	bool IsNameStableForNetworking() const override { return bNetAddressable || Super::IsNameStableForNetworking(); }
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;

	void PostInitProperties() override;
	void BeginDestroy() override;

protected:
	virtual void OnRegister();
	virtual void OnUnregister();
	void SetIsReplicatedByDefault(bool bNewReplicates) { bReplicates = bNewReplicates; }

	UPROPERTY(EditDefaultsOnly)
	bool bReplicates = false;
	bool bNetAddressable = false;

private:
	void ExecuteRegisterEvents();
	void ExecuteUnregisterEvents();

	AActor* OwnerPrivate = nullptr;
	// The world of a component registered without an owner.
	UWorld* WorldPrivate = nullptr;
	bool bRegistered = false;
	bool bIsActive = false;
	bool bHasBeenInitialized = false;
	bool bHasBegunPlay = false;
	bool bIsBeingDestroyed = false;
	bool bCanEverAffectNavigation = true;
};
