/*
 * Looks up user parameters by name after dropping an optional namespace prefix.
 */
#include "Engine/Assets/NiagaraSystem.h"

FName UNiagaraSystem::GetUserParameterName(FName VariableName)
{
	static const FString UserPrefix(TEXT("User."));
	const FString Text = VariableName.ToString();
	// The match is case-sensitive: "user.SpawnRate" keeps its prefix.
	return Text.StartsWith(UserPrefix, ESearchCase::CaseSensitive) ? FName(Text.RightChop(UserPrefix.Len())) : VariableName;
}

const FNiagaraUserParameter* UNiagaraSystem::FindUserParameter(FName VariableName) const
{
	return UserParameters.Find(GetUserParameterName(VariableName));
}
