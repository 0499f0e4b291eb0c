#pragma once

#include "Engine/Assets/Texture2D.h"

#include "TextureLightProfile.generated.h"

// A measured light distribution (an IES profile) that shapes a light's output; with the light's bUseIESBrightness it
// also sets the light's brightness.
UCLASS(BlueprintType)
class UTextureLightProfile : public UTexture2D
{
	GENERATED_BODY()

public:
	UTextureLightProfile() = default;

	// Peak intensity of the profile in candelas.
	UPROPERTY(EditAnywhere)
	float Brightness = 0.0f;
};
