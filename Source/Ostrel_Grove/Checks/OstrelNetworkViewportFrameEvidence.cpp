// What one frame of the gameplay water capture held: the survivor and its camera, the water surface, the generator's
// streaming state and, for a screenshot sample, hashes of the generator's geometry, materials, lights and rooms with
// the local player's final view settings and the console variables the renderer ran with.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportFrameEvidence.h"

#include "Core/ConsoleManager.h"
#include "Core/CoreGlobals.h"
#include "Core/Crc.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonValue.h"
#include "Core/PlatformTime.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/LightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Rendering/SceneView.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportFinalView.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

// The console variables the frame's renderer settings come from, reported with who set each.
constexpr const TCHAR* EffectiveConsoleVariables[] = {
	TEXT("r.Water.SingleLayer.Reflection"),
	TEXT("r.Water.SingleLayer.Reflection.Denoising"),
	TEXT("r.Water.SingleLayer.Reflection.ScreenSpaceReconstruction"),
	TEXT("r.Water.SingleLayer.Reflection.DownsampleFactor"),
	TEXT("r.Water.SingleLayer.SSRTAA"),
	TEXT("r.SSR.Temporal"),
	TEXT("r.SSR.Quality"),
	TEXT("r.Lumen.Reflections.Allow"),
	TEXT("r.Lumen.DiffuseIndirect.Allow"),
	TEXT("r.Lumen.Reflections.ScreenTraces"),
	TEXT("r.AntiAliasingMethod"),
	TEXT("r.ScreenPercentage"),
};

// Goes into each sample record, even when no view could be calculated, so a reader does not take
// the settings for those of the drawn frame.
constexpr const TCHAR* PostProcessSnapshotKind =
	TEXT("Fresh local CalcSceneView PP snapshot; not the already-rendered view or its view-extension output");

template <typename ComponentType>
void SortByName(TArray<const ComponentType*>& Components)
{
	// A fixed order keeps the hashes comparable between frames and processes, whatever order the
	// components were listed in.
	Components.Sort([](const ComponentType* A, const ComponentType* B) { return A->GetName().Compare(B->GetName(), ESearchCase::IgnoreCase) < 0; });
}

// A missing object becomes the text None, so the field is present in each record and a null
// material still leaves a mark in the hashed text.
FString PathOf(const UObject* Object)
{
	return Object ? Object->GetPathName() : FString(TEXT("None"));
}

// GetComponents fills an array of mutable pointers; they are copied into a const array because the
// describing functions only read.
template <typename ComponentType>
TArray<const ComponentType*> GeneratorComponents(const AOstrelLevelGenerator& Generator)
{
	TArray<ComponentType*> Found;
	Generator.GetComponents(Found);
	TArray<const ComponentType*> Components;
	for (const ComponentType* Component : Found)
	{
		Components.Add(Component);
	}
	return Components;
}

TSharedRef<FJsonObject> DescribeEffectiveConsoleVariables()
{
	TSharedRef<FJsonObject> Variables = MakeShared<FJsonObject>();
	for (const TCHAR* Name : EffectiveConsoleVariables)
	{
		// A variable that is not registered is left out, so a missing key means unknown to this
		// process, not empty.
		if (const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name))
		{
			TSharedRef<FJsonObject> Entry = MakeShared<FJsonObject>();
			Entry->SetStringField(TEXT("value"), Variable->GetString());
			// The flags hold more than the setter, so they are masked down to the set-by part
			// before being turned into a name.
			Entry->SetStringField(
				TEXT("set_by"), GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(Variable->GetFlags() & ECVF_SetByMask)));
			Variables->SetObjectField(Name, Entry);
		}
	}
	return Variables;
}
} // namespace

namespace OstrelNetworkViewportFrameEvidence
{
// The array is taken by value because it is sorted here; the caller's list keeps its order. Each
// mesh adds its name, world transform, visible flag and hidden flag, so a visible mesh that is not
// hidden ends in |1|0;.
FString DescribeGeometry(TArray<const UStaticMeshComponent*> Meshes)
{
	SortByName(Meshes);
	FString Summary;
	for (const UStaticMeshComponent* Mesh : Meshes)
	{
		Summary += FString::Printf(TEXT("%s|%s|%d|%d;"), *Mesh->GetName(), *Mesh->GetComponentTransform().ToString(),
			Mesh->GetVisibleFlag() ? 1 : 0, Mesh->IsHiddenInGame() ? 1 : 0);
		// One instanced component stands for many placed meshes, so its own transform is not
		// enough. The count comes first, as in instances3;, followed by each instance's transform
		// in world space.
		if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh))
		{
			Summary += FString::Printf(TEXT("instances%d;"), Instanced->GetInstanceCount());
			for (int32 Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
			{
				FTransform Instance;
				Instanced->GetInstanceTransform(Index, Instance, true);
				Summary += Instance.ToString();
			}
		}
	}
	return Summary;
}

// Covers each material slot in mesh name order. For dynamic instances only scalar parameters are
// added, so a change to a vector or texture parameter does not show in this text.
FString DescribeMaterials(TArray<const UStaticMeshComponent*> Meshes)
{
	SortByName(Meshes);
	FString Summary;
	for (const UStaticMeshComponent* Mesh : Meshes)
	{
		for (int32 Slot = 0; Slot < Mesh->GetNumMaterials(); ++Slot)
		{
			const UMaterialInterface* Material = Mesh->GetMaterial(Slot);
			Summary += PathOf(Material);
			if (const UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Material))
			{
				for (const FScalarParameterValue& Scalar : Dynamic->ScalarParameterValues)
				{
					// Nine significant digits are enough to tell any two different floats apart,
					// so even the smallest parameter change alters the text.
					Summary += FString::Printf(TEXT("|%s=%.9g"), *Scalar.ParameterInfo.Name.ToString(), Scalar.ParameterValue);
				}
			}
		}
	}
	return Summary;
}

// Takes its own copy to sort, like the mesh functions. Intensity is written with nine digits so
// that a slight flicker still changes the hash.
FString DescribeLights(TArray<const ULightComponent*> Lights)
{
	SortByName(Lights);
	FString Summary;
	for (const ULightComponent* Light : Lights)
	{
		Summary += FString::Printf(TEXT("%s|%s|%.9g|%s|%d;"), *Light->GetName(), *Light->GetComponentTransform().ToString(), Light->Intensity,
			*Light->GetLightColor().ToString(), Light->GetVisibleFlag() ? 1 : 0);
	}
	return Summary;
}

FString DescribeRooms(const TMap<int64, FRoomData>& Rooms)
{
	TArray<int64> Keys;
	Rooms.GetKeys(Keys);
	// A map's iteration order depends on how it was filled, so the keys are sorted; two generators
	// with equal room states then give equal text. FindChecked cannot fail here, as the keys come
	// from the same map.
	Keys.Sort();
	FString Summary;
	for (const int64 Key : Keys)
	{
		const FRoomData& Room = Rooms.FindChecked(Key);
		Summary += FString::Printf(TEXT("%lld|%.9g|%.9g|%.9g|%d;"), static_cast<long long>(Key), Room.LightDimFactor, Room.LightDistanceFade,
			Room.FlickerLevel, Room.FlickerEventCount);
	}
	return Summary;
}

uint32 HashSummary(const FString& Summary)
{
	// Different hashes prove that the texts differ. Equal hashes only make equal texts very
	// likely, since a 32-bit checksum can collide.
	return FCrc::StrCrc32(*Summary);
}
} // namespace OstrelNetworkViewportFrameEvidence

// Reads the state without changing the command. The survivor, generator, world and controller of
// View are used without a null check, so the caller must have resolved all four. bSample adds the
// costly part, which walks all the generator's meshes, lights and rooms and calculates a view.
TSharedRef<FJsonObject> FNetworkViewportClientCommand::BuildFrameEvidence(const FPlayerView& View, bool bSample) const
{
	namespace Evidence = OstrelNetworkViewportFrameEvidence;
	const AOstrelPlayer& Survivor = *View.Survivor;
	const AOstrelLevelGenerator& Generator = *View.Generator;
	TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();

	// When and where.
	Record->SetNumberField(TEXT("engine_frame"), static_cast<double>(GFrameCounter));
	Record->SetNumberField(TEXT("world_seconds"), View.World->GetTimeSeconds());
	Record->SetNumberField(TEXT("real_seconds_since_start"), FPlatformTime::Seconds() - Water.SetupTime);
	Record->SetStringField(TEXT("player_position"), Audit::FormatVector(Survivor.GetActorLocation()));
	Record->SetStringField(TEXT("velocity"), Audit::FormatVector(Survivor.GetVelocity()));

	// The camera that drew the frame against the survivor's own.
	const APlayerCameraManager* Manager = View.Controller->PlayerCameraManager;
	const UCameraComponent* Camera = Survivor.CameraComponent;
	Record->SetStringField(TEXT("camera_position"), Manager ? Audit::FormatVector(Manager->GetCameraLocation()) : FString(TEXT("missing")));
	Record->SetStringField(TEXT("camera_rotation"), Manager ? Manager->GetCameraRotation().ToString() : FString(TEXT("missing")));
	Record->SetStringField(
		TEXT("camera_component_position"), Camera ? Audit::FormatVector(Camera->GetComponentLocation()) : FString(TEXT("missing")));
	Record->SetStringField(TEXT("camera_component_rotation"), Camera ? Camera->GetComponentRotation().ToString() : FString(TEXT("missing")));
	// -1 marks a distance that could not be measured, as a real one is never negative.
	Record->SetNumberField(TEXT("camera_owner_distance_cm"),
		Manager && Camera ? FVector::Dist(Manager->GetCameraLocation(), Camera->GetComponentLocation()) : -1.0);

	// The water surface.
	const UStaticMeshComponent* WaterPlane = Generator.WaterPlaneComponent;
	const UMaterialInstanceDynamic* WaterMID = Generator.WaterMID;
	Record->SetStringField(TEXT("water_component"), PathOf(WaterPlane));
	// The ids show whether the plane or its material was replaced between two frames, even if the
	// new object has the same path; 0 stands for a missing one.
	Record->SetNumberField(TEXT("water_component_id"), WaterPlane ? WaterPlane->GetUniqueID() : 0);
	Record->SetStringField(TEXT("water_mid"), PathOf(WaterMID));
	Record->SetNumberField(TEXT("water_mid_id"), WaterMID ? WaterMID->GetUniqueID() : 0);
	Record->SetStringField(TEXT("water_mesh"), PathOf(WaterPlane ? WaterPlane->GetStaticMesh() : nullptr));
	Record->SetStringField(TEXT("water_material"), PathOf(WaterPlane ? WaterPlane->GetMaterial(0) : nullptr));
	Record->SetStringField(TEXT("water_transform"), WaterPlane ? WaterPlane->GetComponentTransform().ToString() : FString(TEXT("missing")));
	TArray<TSharedPtr<FJsonValue>> CustomData;
	if (WaterPlane)
	{
		for (const float Value : WaterPlane->GetCustomPrimitiveData())
		{
			CustomData.Add(MakeShared<FJsonValueNumber>(Value));
		}
	}
	Record->SetArrayField(TEXT("water_custom_primitive_data"), CustomData);
	// Without a plane both water_visible and water_hidden are false, so they need to be read
	// together with water_component.
	Record->SetBoolField(TEXT("water_visible"), WaterPlane && WaterPlane->GetVisibleFlag());
	Record->SetBoolField(TEXT("water_hidden"), WaterPlane && WaterPlane->IsHiddenInGame());
	// A registered component is drawn: registration is what hands it to the renderer here.
	Record->SetBoolField(TEXT("water_render_state"), WaterPlane && WaterPlane->IsRegistered());
	Record->SetBoolField(TEXT("water_active"), Generator.bWaterActive);

	// The survivor's own level and arrival.
	FPlayerThemeState State;
	// When the lookup fails the theme is reported as None, and the layer and arrival fields are
	// still written from State as it stands. Those fields therefore mean something only beside a
	// real theme path.
	const bool bHasState = Generator.GetPlayerThemeStateByRef(View.Survivor, State);
	const UOstrelLevelTheme* Theme = bHasState ? State.CurrentTheme.Get() : nullptr;
	Record->SetNumberField(TEXT("world_seed"), Generator.WorldSeed);
	Record->SetStringField(TEXT("theme"), PathOf(Theme));
	Record->SetNumberField(TEXT("layer"), State.LayerIndex);
	Record->SetNumberField(TEXT("level_z_offset"), State.LevelZOffset);
	Record->SetNumberField(TEXT("arrival_revision"), State.Arrival.Identity.Revision);
	Record->SetStringField(TEXT("arrival_instance"), State.Arrival.Identity.Instance.ToString(EGuidFormats::Digits));

	// The generator's streaming.
	Record->SetNumberField(TEXT("loaded_rooms"), Generator.LoadedRooms.Num());
	// Both queue lengths are written next to the loaded room count, so a frame taken while rooms
	// are still streaming can be told from a settled one.
	Record->SetNumberField(TEXT("room_spawn_queue"), Generator.GetGenerationQueue().Num());
	Record->SetNumberField(TEXT("room_unload_queue"), Generator.GetUnloadQueue().Num());
	Record->SetNumberField(TEXT("generation"), Generator.GetLevelGeneration());
	Record->SetNumberField(TEXT("component_counter"), Generator.GetRoomsBuiltCount());
	Record->SetNumberField(TEXT("distant_pool_counter"), Generator.DistantPoolBuiltRooms);
	Record->SetNumberField(TEXT("generator_streaming_timer"), Generator.LevelElapsedTime);
	Record->SetNumberField(TEXT("generator_water_time"), Generator.WaterWaveTime);
	Record->SetBoolField(TEXT("generator_tick_registered"), Generator.PrimaryActorTick.IsTickFunctionRegistered());
	Record->SetBoolField(TEXT("player_tick_registered"), Survivor.PrimaryActorTick.IsTickFunctionRegistered());
	// Ordinary frames stop here, so their records have none of the hashes, sound, water line or
	// view fields below.
	if (!bSample)
	{
		return Record;
	}

	// What the screenshot shows, hashed, with the world's sound and the water line.
	const TArray<const UStaticMeshComponent*> Meshes = GeneratorComponents<UStaticMeshComponent>(Generator);
	const TArray<const ULightComponent*> Lights = GeneratorComponents<ULightComponent>(Generator);
	Record->SetNumberField(TEXT("geometry_pose_hash"), Evidence::HashSummary(Evidence::DescribeGeometry(Meshes)));
	Record->SetNumberField(TEXT("material_scalar_hash"), Evidence::HashSummary(Evidence::DescribeMaterials(Meshes)));
	Record->SetNumberField(TEXT("light_hash"), Evidence::HashSummary(Evidence::DescribeLights(Lights)));
	Record->SetNumberField(TEXT("room_state_hash"), Evidence::HashSummary(Evidence::DescribeRooms(Generator.LoadedRooms)));
	Record->SetNumberField(TEXT("mesh_count"), Meshes.Num());
	Record->SetNumberField(TEXT("light_count"), Lights.Num());
	int32 PlayingAudio = 0;
	// Counts components playing at this moment, not those that merely exist.
	for (const UAudioComponent* Audio : GeneratorComponents<UAudioComponent>(Generator))
	{
		PlayingAudio += Audio->IsPlaying() ? 1 : 0;
	}
	Record->SetNumberField(TEXT("generator_playing_audio_components"), PlayingAudio);
	Record->SetBoolField(TEXT("audio_device_valid"), View.World->GetAudioDevice().IsValid());
	// The theme's water height is relative to the level, so the layer's offset and the generator's
	// own Z are added. An offset of -5000, a generator at 0 and a height of 40 put the water at
	// -4960, and a camera at -4970 counts as below it. Without a theme the height is reported as
	// 0.
	const double WaterZ = Theme ? State.LevelZOffset + Generator.GetActorLocation().Z + Theme->WaterHeight : 0.0;
	Record->SetNumberField(TEXT("gameplay_water_z"), WaterZ);
	Record->SetBoolField(TEXT("camera_below_gameplay_water"), Camera && Camera->GetComponentLocation().Z < WaterZ);

	// The local player's final post-process settings, calculated afresh for this frame rather than read from the
	// view already drawn.
	const ULocalPlayer* LocalPlayer = View.Controller->GetLocalPlayer();
	TOptional<FSceneView> FinalView;
	// The game viewport is needed for its show flags; without it or a local player the view stays
	// unset.
	if (LocalPlayer && GEngine && GEngine->GameViewport)
	{
		FVector ViewLocation;
		FRotator ViewRotation;
		FinalView = LocalPlayer->CalcSceneView(
			FSceneViewFamily::ForWorld(View.World, GEngine->GameViewport->EngineShowFlags), ViewLocation, ViewRotation);
	}
	Record->SetBoolField(TEXT("final_local_player_view_available"), FinalView.IsSet());
	Record->SetStringField(TEXT("pp_snapshot_kind"), PostProcessSnapshotKind);
	// The final settings appear only when a view exists, and final_local_player_view_available
	// tells a reader which case applies.
	if (FinalView.IsSet())
	{
		Audit::WriteFinalViewFields(*Record, FinalView.GetValue());
	}
	// Written with or without a view, as the console variables do not depend on one.
	Record->SetObjectField(TEXT("effective_cvars"), DescribeEffectiveConsoleVariables());
	return Record;
}
