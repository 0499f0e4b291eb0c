#pragma once

#include "Core/Map.h"
#include "Core/Math/IntPoint.h"
#include "Core/String.h"

class UTexture2D;

// The images that widget brushes draw, as OpenGL textures: a texture asset's pixels come from the PNG beside its
// content file ("T_Icon.json" and "T_Icon.png"). Each asset is read once; one without a readable image is logged once
// and draws as its brush's flat tint. Needs the context current.
class FBrushTextures
{
public:
	FBrushTextures() = default;
	~FBrushTextures();
	FBrushTextures(const FBrushTextures&) = delete;
	FBrushTextures& operator=(const FBrushTextures&) = delete;

	// The texture of the asset, or 0 where it has no image.
	uint32 Find(const UTexture2D& Texture);

	// The PNG that holds the pixels of the asset in the package PackageName, or empty outside the content folder.
	static FString GetImageFileForPackage(const FString& PackageName);

private:
	// By the asset's path, which outlives any one object of it.
	TMap<FString, uint32> Textures;
};
