#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include "CoreUObject/Casts.h"

UOstrelGameUserSettings* UOstrelGameUserSettings::GetOstrelGameUserSettings()
{
	return Cast<UOstrelGameUserSettings>(UGameUserSettings::GetGameUserSettings());
}

float UOstrelGameUserSettings::ResolveFilmGrainIntensity(float Intensity)
{
	const UOstrelGameUserSettings* Settings = GetOstrelGameUserSettings();
	return !Settings || Settings->bFilmGrainEnabled ? Intensity : 0.0f;
}
