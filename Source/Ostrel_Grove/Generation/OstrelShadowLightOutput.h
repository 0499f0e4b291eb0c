#pragma once

#include <memory>

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/TypeHash.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Components/LightComponent.h"
#include "Engine/Rendering/RenderCommandFence.h"

class AActor;
struct FOstrelShadowLightKey;
struct FOstrelShadowLightStats;

// Room lights never cast shadows themselves. This output gives shadows to the few that matter most: it keeps a small
// pool of shadow twins (copies of a light that cast shadows) and cross-fades a chosen light into its twin, so that
// the light's total brightness stays the same while the shadow fades in or out. Game thread only.
class FOstrelShadowLightOutput : public FGCObject
{
public:
	// Which of a room's lights a key names.
	enum class ERole : uint8
	{
		Point = 0,
		Rect = 1,
	};

	// The most twins that can exist at once.
	static constexpr int32 MaxTwins = 8;

	explicit FOstrelShadowLightOutput(AActor* InOwner);
	~FOstrelShadowLightOutput() override;
	FOstrelShadowLightOutput(const FOstrelShadowLightOutput&) = delete;
	FOstrelShadowLightOutput& operator=(const FOstrelShadowLightOutput&) = delete;

	// Twins and lights are held weakly; the owner keeps the twin components alive.
	void AddReferencedObjects(FReferenceCollector& Collector) override {}
	FString GetReferencerName() const override { return TEXT("FOstrelShadowLightOutput"); }

	// Adds or re-keys a source light; true when it is registered under Key afterwards.
	bool Bind(const FOstrelShadowLightKey& Key, ULightComponent* Light);
	// Unregisters the light; its twin is released at once.
	void ForgetLight(ULightComponent* Light, int32 Reason);
	// The light changed in a way its twin cannot follow: the twin goes at once and may be rebuilt later.
	void InvalidateLight(ULightComponent* Light);
	void UpdateLightIntensity(ULightComponent* Light, float Intensity);
	void UpdateLightVisibility(ULightComponent* Light, bool bVisible);
	void SetLightSuppressed(ULightComponent* Light, bool bSuppressed);
	float GetLightIntensity(const ULightComponent* Light) const;
	bool IsLightVisible(const ULightComponent* Light) const;
	bool IsLightRegistered(const ULightComponent* Light) const;
	// Lights in the caller's order of priority; the first Budget eligible ones should have twins.
	void SetShadowTwinBudget(const TArray<ULightComponent*>& Lights, int32 Budget);
	void Tick(float DeltaSeconds);
	// Releases every twin at once.
	void Rebuild(int32 Reason);
	// Releases every twin, forgets every light and destroys the twin components.
	void Clear(int32 Reason);
	FOstrelShadowLightStats GetStats() const;

private:
	struct FState;
	std::unique_ptr<FState> State;
};

// One light of one room.
struct FOstrelShadowLightKey
{
	// The generator's level generation when the room was built.
	int32 Generation = 0;
	int32 Layer = 0;
	int32 GridX = 0;
	int32 GridY = 0;
	FOstrelShadowLightOutput::ERole Role = FOstrelShadowLightOutput::ERole::Point;

	bool operator==(const FOstrelShadowLightKey& Other) const
	{
		return Generation == Other.Generation && Layer == Other.Layer && GridX == Other.GridX && GridY == Other.GridY && Role == Other.Role;
	}
	bool operator!=(const FOstrelShadowLightKey& Other) const { return !(*this == Other); }
	FString ToString() const;
};

inline uint32 GetTypeHash(const FOstrelShadowLightKey& Key)
{
	uint32 Hash = GetTypeHash(Key.Generation);
	Hash = HashCombine(Hash, GetTypeHash(Key.Layer));
	Hash = HashCombine(Hash, GetTypeHash(Key.GridX));
	Hash = HashCombine(Hash, GetTypeHash(Key.GridY));
	return HashCombine(Hash, GetTypeHash(static_cast<uint8>(Key.Role)));
}

// Why twins were released; recorded for the statistics only.
namespace EOstrelShadowReleaseReason
{
enum Type : int32
{
	Forgotten = 0,
	LevelCleared = 1,
	SeedChanged = 2,
	BudgetLowered = 3,
	EndPlay = 5,
	Ineligible = 6,
	LightChanged = 7,
};
}

// A snapshot of the output.
struct FOstrelShadowLightStats
{
	int32 Budget = 0;
	int32 RegisteredLights = 0;
	// Slots that are not free; they count against the budget.
	int32 ActiveSlots = 0;
	int32 RegisteredTwins = 0;
	int32 FadingTwins = 0;
	// Registered twins that cast shadows, are visible and give light.
	int32 ShadowingTwins = 0;
	int32 RetiringSlots = 0;
	int32 TwinComponents = 0;
	bool bDraining = false;
	// Twins that began to fade out in favour of another light.
	uint64 Switches = 0;
	// Twins released at once rather than by a fade.
	uint64 Releases = 0;
	uint64 TwinFailures = 0;
	// Out-of-range budgets, bad frame times, bad intensities and refused lights.
	uint64 RejectedInputs = 0;
	int32 LastReleaseReason = EOstrelShadowReleaseReason::EndPlay;
};
