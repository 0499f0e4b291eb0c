#include "Engine/Assets/StaticMesh.h"

#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"

#include <nlohmann/json.hpp>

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
	Out = FVector(Parts[0], Parts[1], Parts[2]);
	return true;
}

bool IsValidExtent(const FVector& Extent)
{
	return Extent.X >= 0.0 && Extent.Y >= 0.0 && Extent.Z >= 0.0;
}

// Registered at start-up, before any content can be loaded.
const bool bImporterRegistered = [] {
	FAssetLoader::RegisterImporter(UStaticMesh::StaticClass(), [](UObject* Asset, const FString& JsonText, const FString& Filename) {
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

void UStaticMesh::AddSimpleCollisionBox(const FVector& Center, const FVector& HalfExtent)
{
	FStaticMeshCollisionBox& Box = SimpleBoxes.AddDefaulted_GetRef();
	Box.Center = Center;
	Box.HalfExtent = HalfExtent.GetAbs();
}

bool UStaticMesh::ImportFromJson(const FString& JsonText, FString& OutError)
{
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
				!IsValidExtent(Box.HalfExtent) || (Entry.contains("Center") && !ReadVector(Entry["Center"], Box.Center)))
			{
				OutError = TEXT("each simple box needs an \"Extent\" of three non-negative numbers (and an optional \"Center\")");
				return false;
			}
			NewBoxes.Add(Box);
		}
	}

	TArray<FName> NewSlots;
	if (const auto MaterialsIt = Mesh.find("Materials"); MaterialsIt != Mesh.end())
	{
		if (!MaterialsIt->is_array())
		{
			OutError = TEXT("\"Materials\" must be a list of slot names");
			return false;
		}
		for (const FJson& Slot : *MaterialsIt)
		{
			if (!Slot.is_string())
			{
				OutError = TEXT("\"Materials\" must be a list of slot names");
				return false;
			}
			NewSlots.Add(FName(FString::FromUtf8(Slot.get<std::string>())));
		}
	}

	Bounds = FBoxSphereBounds(Origin, Extent, Extent.Size());
	SimpleBoxes = std::move(NewBoxes);
	MaterialSlots = std::move(NewSlots);
	return true;
}
