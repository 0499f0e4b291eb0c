/*
 * Tracks a particle system's running time and its user parameters. The typed setters pack their
 * values into an FVector4 with a type tag and store them through SetParameter. The getters go
 * through FindParameter, which looks in the overrides first and then in the asset, and unpack the
 * result. Both sides normalise the name with GetUserParameterName, so a value is found under the
 * same key it was stored with. SystemAge grows in the tick and returns to zero on each restart.
 */
#include "Engine/Components/NiagaraComponent.h"

UNiagaraComponent::UNiagaraComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bAutoActivate = true;
	PrimaryComponentTick.bCanEverTick = true;
	// Ticks only while running: activation turns the tick on.
	PrimaryComponentTick.bStartWithTickEnabled = false;
	CastShadow = false;
}

// Setting the asset already in use returns early, so the overrides and the age survive even when
// bResetExistingOverrideParameters is true.
void UNiagaraComponent::SetAsset(UNiagaraSystem* InAsset, bool bResetExistingOverrideParameters)
{
	if (InAsset == Asset)
	{
		return;
	}
	Asset = InAsset;
	if (bResetExistingOverrideParameters)
	{
		OverrideParameters.Empty();
	}
	if (IsActive())
	{
		ReinitializeSystem();
	}
}

void UNiagaraComponent::SetVariableFloat(FName InVariableName, float InValue)
{
	SetParameter(InVariableName, ENiagaraUserParameterType::Float, FVector4(InValue, 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableInt(FName InVariableName, int32 InValue)
{
	SetParameter(InVariableName, ENiagaraUserParameterType::Int, FVector4(InValue, 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableBool(FName InVariableName, bool InValue)
{
	// A bool is stored as 1 or 0 in X; the type tag keeps it from being read as a float.
	SetParameter(InVariableName, ENiagaraUserParameterType::Bool, FVector4(InValue ? 1.0 : 0.0, 0.0, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableVec2(FName InVariableName, const FVector2D& InValue)
{
	SetParameter(InVariableName, ENiagaraUserParameterType::Vec2, FVector4(InValue.X, InValue.Y, 0.0, 0.0));
}

void UNiagaraComponent::SetVariableVec3(FName InVariableName, const FVector& InValue)
{
	SetParameter(InVariableName, ENiagaraUserParameterType::Vec3, FVector4(InValue, 0.0));
}

void UNiagaraComponent::SetVariableLinearColor(FName InVariableName, const FLinearColor& InValue)
{
	SetParameter(InVariableName, ENiagaraUserParameterType::LinearColor, FVector4(InValue.R, InValue.G, InValue.B, InValue.A));
}

bool UNiagaraComponent::GetVariableFloat(FName InVariableName, float& OutValue) const
{
	const FNiagaraUserParameter* Parameter = FindParameter(InVariableName, ENiagaraUserParameterType::Float);
	if (Parameter)
	{
		OutValue = static_cast<float>(Parameter->Value.X);
	}
	return Parameter != nullptr;
}

bool UNiagaraComponent::GetVariableVec2(FName InVariableName, FVector2D& OutValue) const
{
	const FNiagaraUserParameter* Parameter = FindParameter(InVariableName, ENiagaraUserParameterType::Vec2);
	if (Parameter)
	{
		OutValue = FVector2D(Parameter->Value.X, Parameter->Value.Y);
	}
	return Parameter != nullptr;
}

bool UNiagaraComponent::GetVariableVec3(FName InVariableName, FVector& OutValue) const
{
	const FNiagaraUserParameter* Parameter = FindParameter(InVariableName, ENiagaraUserParameterType::Vec3);
	if (Parameter)
	{
		OutValue = Parameter->Value.ToVector();
	}
	return Parameter != nullptr;
}

bool UNiagaraComponent::GetVariableLinearColor(FName InVariableName, FLinearColor& OutValue) const
{
	const FNiagaraUserParameter* Parameter = FindParameter(InVariableName, ENiagaraUserParameterType::LinearColor);
	if (Parameter)
	{
		const FVector4& V = Parameter->Value;
		OutValue = FLinearColor(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z), static_cast<float>(V.W));
	}
	return Parameter != nullptr;
}

void UNiagaraComponent::ReinitializeSystem()
{
	SystemAge = 0.0f;
}

// bReset restarts a component that is already running. The age is cleared before the base
// activation, so anything that runs there sees a fresh simulation. When neither condition holds,
// the age is left alone.
void UNiagaraComponent::Activate(bool bReset)
{
	if (bReset || ShouldActivate())
	{
		ReinitializeSystem();
		Super::Activate(bReset);
	}
}

// Two active ticks of 0.5 seconds bring the age to 1.0; a zero or negative step adds nothing.
void UNiagaraComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	if (IsActive() && DeltaTime > 0.0f)
	{
		SystemAge += DeltaTime;
	}
}

void UNiagaraComponent::SetParameter(FName InVariableName, ENiagaraUserParameterType Type, const FVector4& Value)
{
	FNiagaraUserParameter Parameter;
	Parameter.Type = Type;
	Parameter.Value = Value;
	OverrideParameters.Add(UNiagaraSystem::GetUserParameterName(InVariableName), Parameter);
}

// An override hides the system's default even when its type differs: with a Float override over a
// Vec3 default of the same name, a Vec3 lookup gives null. The pointer refers to an entry inside a
// map, so use it before that map changes, as the getters do by copying at once.
const FNiagaraUserParameter* UNiagaraComponent::FindParameter(FName InVariableName, ENiagaraUserParameterType Type) const
{
	const FName Name = UNiagaraSystem::GetUserParameterName(InVariableName);
	const FNiagaraUserParameter* Parameter = OverrideParameters.Find(Name);
	if (!Parameter && Asset)
	{
		Parameter = Asset->UserParameters.Find(Name);
	}
	return Parameter && Parameter->Type == Type ? Parameter : nullptr;
}
