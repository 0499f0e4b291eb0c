#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include "CoreUObject/Casts.h"

UOstrelGameUserSettings::UOstrelGameUserSettings(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

UOstrelGameUserSettings* UOstrelGameUserSettings::GetOstrelGameUserSettings()
{
	return Cast<UOstrelGameUserSettings>(UGameUserSettings::GetGameUserSettings());
}
