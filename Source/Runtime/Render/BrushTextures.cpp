/*
 * Turns texture assets into OpenGL textures on first use and keeps them by asset path until the
 * cache is destroyed. Find looks in the map, then loads and decodes the PNG and uploads it;
 * failures stay in the map as 0.
 */
#include "Render/BrushTextures.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/Package.h"
#include "Engine/Assets/Texture2D.h"
#include "Render/GLTexture.h"
#include "Engine/Rendering/ImageUtils.h"
#include "Render/RenderLog.h"

#include <epoxy/gl.h>

FBrushTextures::~FBrushTextures()
{
	// Failed entries hold 0, which glDeleteTextures ignores.
	for (const auto& Pair : Textures)
	{
		glDeleteTextures(1, &Pair.Value);
	}
}

FString FBrushTextures::GetImageFileForPackage(const FString& PackageName)
{
	const FString ContentFile = FAssetLoader::GetContentFileForPackage(PackageName);
	// The five characters cut off are ".json". The empty path is tested first, or it would become
	// the file name ".png".
	return ContentFile.IsEmpty() ? FString() : ContentFile.LeftChop(5) + TEXT(".png");
}

uint32 FBrushTextures::Find(const UTexture2D& Texture)
{
	const FString Path = Texture.GetPathName();
	if (const uint32* Found = Textures.Find(Path))
	{
		return *Found;
	}
	// Added as 0 before loading, so each early return below leaves a remembered failure. The
	// reference holds only while nothing else is added to Textures.
	uint32& Made = Textures.Add(Path, 0);
	const FString Filename = GetImageFileForPackage(Texture.GetOutermost()->GetName());
	TArray<uint8> Png;
	if (Filename.IsEmpty() || !FFileHelper::LoadFileToArray(Png, *Filename))
	{
		UE_LOG(LogRender, Warning, TEXT("The texture %s has no image file (%s); its brushes draw their tint."), *Path, *Filename);
		return 0;
	}
	int32 Width = 0;
	int32 Height = 0;
	TArray<FColor> Pixels;
	FString Error;
	if (!FImageUtils::PNGDecompressImage(Png, Width, Height, Pixels, Error))
	{
		UE_LOG(LogRender, Warning, TEXT("The image of the texture %s (%s) cannot be read: %s; its brushes draw their tint."), *Path, *Filename, *Error);
		return 0;
	}
	// Stored as painted: the overlay writes colours into the output as they are given, as it does its tints.
	Made = MakeClampedTexture2D(GL_RGBA8, Width, Height, GL_LINEAR);
	// Pixels take four bytes, so rows need no padding at this alignment. It is set each time
	// because it is context state, which the glyph atlas changes to 1.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.GetData());
	return Made;
}
