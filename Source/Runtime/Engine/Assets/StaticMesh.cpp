/*
 * Reads a mesh's bounds, collision boxes and material slots from the "Mesh" section of a content
 * file and answers queries on them. A start-up lambda registers the importer with the asset loader
 * and logs the reason when an import fails. ImportFromJson parses the section into locals, checks
 * the boxes against the slots, and only then replaces the members. After an import MaterialSlots
 * and SlotMaterials run in parallel: one index gives a slot's name and its material.
 */
#include "Engine/Assets/StaticMesh.h"

#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace
{
using FJson = nlohmann::json;

// Three finite numbers, or false.
bool ReadVector(const FJson& Value, FVector& Out)
{
	if (!Value.is_array() || Value.size() != 3)
	{
		return false;
	}
	double Parts[3];
	for (size_t Index = 0; Index < 3; ++Index)
	{
		if (!Value[Index].is_number() || !std::isfinite(Value[Index].get<double>()))
		{
			return false;
		}
		Parts[Index] = Value[Index].get<double>();
	}
	// Out is written only once all three parts have passed, so a failed read leaves the caller's
	// vector as it was.
	Out = FVector(Parts[0], Parts[1], Parts[2]);
	return true;
}

bool IsValidExtent(const FVector& Extent)
{
	return Extent.X >= 0.0 && Extent.Y >= 0.0 && Extent.Z >= 0.0;
}

// A slot's name, and the path of its material when it names one.
bool ReadSlot(const FJson& Slot, FName& OutName, FString& OutMaterialPath)
{
	// The short form leaves OutMaterialPath untouched, so the caller passes in an empty string.
	if (Slot.is_string())
	{
		OutName = FName(FString::FromUtf8(Slot.get<std::string>()));
		return true;
	}
	if (!Slot.is_object() || !Slot.contains("Name") || !Slot["Name"].is_string() || (Slot.contains("Material") && !Slot["Material"].is_string()))
	{
		return false;
	}
	OutName = FName(FString::FromUtf8(Slot["Name"].get<std::string>()));
	OutMaterialPath = Slot.contains("Material") ? FString::FromUtf8(Slot["Material"].get<std::string>()) : FString();
	return true;
}

// Registered at start-up, before any content can be loaded.
const bool bImporterRegistered = [] {
	FAssetLoader::RegisterImporter(&UStaticMesh::StaticClass, [](UObject* Asset, const FString& JsonText, const FString& Filename) {
		FString Error;
		if (static_cast<UStaticMesh*>(Asset)->ImportFromJson(JsonText, Error))
		{
			return true;
		}
		UE_LOG(LogTemp, Warning, TEXT("Static mesh %s: %s"), *Filename, *Error);
		return false;
	});
	return true;
}();
} // namespace

// Out of line so that the class's registration keeps this file, and with it the importer, in the program.
UStaticMesh::UStaticMesh() = default;

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
	return SlotMaterials.IsValidIndex(MaterialIndex) ? SlotMaterials[MaterialIndex].Get() : nullptr;
}

int32 UStaticMesh::GetNumTriangles() const
{
	int32 Triangles = 0;
	for (const FStaticMeshCollisionBox& Box : SimpleBoxes)
	{
		// A half size of (50,50,0) has one flat axis and counts as a quad of 2 triangles; (50,0,0)
		// has two and counts as nothing.
		const int32 FlatAxes = int32(Box.HalfExtent.X <= 0.0) + int32(Box.HalfExtent.Y <= 0.0) + int32(Box.HalfExtent.Z <= 0.0);
		Triangles += FlatAxes == 0 ? 12 : (FlatAxes == 1 ? 2 : 0);
	}
	return Triangles;
}

void UStaticMesh::AddSimpleCollisionBox(const FVector& Center, const FVector& HalfExtent)
{
	FStaticMeshCollisionBox& Box = SimpleBoxes.AddDefaulted_GetRef();
	Box.Center = Center;
	// Keeps half sizes non-negative, as the importer requires of its boxes; GetNumTriangles would
	// take a negative one for flat.
	Box.HalfExtent = HalfExtent.GetAbs();
}

bool UStaticMesh::ImportFromJson(const FString& JsonText, FString& OutError)
{
	// With exceptions turned off, a syntax error comes back as a discarded value, which the next
	// check catches.
	const FJson Root = FJson::parse(JsonText.ToUtf8(), nullptr, false);
	if (Root.is_discarded() || !Root.is_object())
	{
		OutError = TEXT("the file is not a JSON object");
		return false;
	}
	const auto MeshIt = Root.find("Mesh");
	if (MeshIt == Root.end() || !MeshIt->is_object())
	{
		OutError = TEXT("it has no \"Mesh\" object");
		return false;
	}
	const FJson& Mesh = *MeshIt;

	FVector Origin = FVector::ZeroVector;
	FVector Extent = FVector::ZeroVector;
	const auto BoundsIt = Mesh.find("Bounds");
	// The order of the tests matters: indexing a const JSON object by a missing key is undefined,
	// so contains comes before each lookup.
	if (BoundsIt == Mesh.end() || !BoundsIt->is_object() || !BoundsIt->contains("BoxExtent") ||
		!ReadVector((*BoundsIt)["BoxExtent"], Extent) || !IsValidExtent(Extent) ||
		(BoundsIt->contains("Origin") && !ReadVector((*BoundsIt)["Origin"], Origin)))
	{
		OutError = TEXT("\"Bounds\" needs a \"BoxExtent\" of three non-negative numbers (and an optional \"Origin\")");
		return false;
	}

	TArray<FStaticMeshCollisionBox> NewBoxes;
	if (const auto BoxesIt = Mesh.find("SimpleBoxes"); BoxesIt != Mesh.end())
	{
		if (!BoxesIt->is_array())
		{
			OutError = TEXT("\"SimpleBoxes\" must be a list");
			return false;
		}
		for (const FJson& Entry : *BoxesIt)
		{
			FStaticMeshCollisionBox Box;
			if (!Entry.is_object() || !Entry.contains("Extent") || !ReadVector(Entry["Extent"], Box.HalfExtent) ||
				!IsValidExtent(Box.HalfExtent) || (Entry.contains("Center") && !ReadVector(Entry["Center"], Box.Center)) ||
				(Entry.contains("Material") && !Entry["Material"].is_number_unsigned()))
			{
				OutError = TEXT("each simple box needs an \"Extent\" of three non-negative numbers (and an optional \"Center\" and "
								"\"Material\" slot)");
				return false;
			}
			// Clamping before the cast keeps a huge number from wrapping to a valid slot:
			// 4294967296 would become 0, but turns into INT32_MAX and fails the slot check below.
			Box.MaterialIndex = Entry.contains("Material") ? static_cast<int32>(std::min<uint64_t>(Entry["Material"].get<uint64_t>(), INT32_MAX)) : 0;
			NewBoxes.Add(Box);
		}
	}

	TArray<FName> NewSlots;
	TArray<FString> NewMaterialPaths;
	if (const auto MaterialsIt = Mesh.find("Materials"); MaterialsIt != Mesh.end())
	{
		if (!MaterialsIt->is_array())
		{
			OutError = TEXT("\"Materials\" must be a list of slots");
			return false;
		}
		for (const FJson& Slot : *MaterialsIt)
		{
			FName Name;
			FString MaterialPath;
			if (!ReadSlot(Slot, Name, MaterialPath))
			{
				OutError = TEXT("each material slot is a name or {\"Name\": ..., \"Material\": path}");
				return false;
			}
			NewSlots.Add(Name);
			NewMaterialPaths.Add(MaterialPath);
		}
	}
	for (const FStaticMeshCollisionBox& Box : NewBoxes)
	{
		// Slot 0 is let through even when the mesh has no slots, because a box that names none
		// gets it.
		if (Box.MaterialIndex != 0 && Box.MaterialIndex >= NewSlots.Num())
		{
			OutError = FString::Printf(TEXT("a simple box is drawn with slot %d, which the mesh does not have"), Box.MaterialIndex);
			return false;
		}
	}

	// The sphere radius is the length of the half extent, so (50,50,50) gives about 86.6 and the
	// sphere encloses the box.
	Bounds = FBoxSphereBounds(Origin, Extent, Extent.Size());
	SimpleBoxes = std::move(NewBoxes);
	MaterialSlots = std::move(NewSlots);
	SlotMaterials.Empty();
	for (const FString& MaterialPath : NewMaterialPaths)
	{
		// An empty path still adds a null entry, so that indices stay in step with MaterialSlots.
		SlotMaterials.Add(MaterialPath.IsEmpty() ? nullptr : LoadObject<UMaterialInterface>(nullptr, *MaterialPath));
	}
	return true;
}
