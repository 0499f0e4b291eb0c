#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "Engine/Assets/NiagaraSystem.h"
#include "Engine/Components/PrimitiveComponent.h"

#include "NiagaraComponent.generated.h"

// A particle system playing in the world. It keeps the state the renderer simulates from: the system, whether it
// runs and for how long, and the user parameters set on it (falling back to the system's defaults).
UCLASS(BlueprintType)
class UNiagaraComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	explicit UNiagaraComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// A new system starts from its own defaults unless bResetExistingOverrideParameters is false; a running
	// component restarts with it.
	void SetAsset(UNiagaraSystem* InAsset, bool bResetExistingOverrideParameters = true);
	UNiagaraSystem* GetAsset() const { return Asset; }

	// Names with or without the "User." namespace are the same parameter.
	void SetVariableFloat(FName InVariableName, float InValue);
	void SetVariableInt(FName InVariableName, int32 InValue);
	void SetVariableBool(FName InVariableName, bool InValue);
	void SetVariableVec2(FName InVariableName, const FVector2D& InValue);
	void SetVariableVec3(FName InVariableName, const FVector& InValue);
	void SetVariableLinearColor(FName InVariableName, const FLinearColor& InValue);
	void SetNiagaraVariableFloat(const FString& InVariableName, float InValue) { SetVariableFloat(FName(InVariableName), InValue); }
	void SetNiagaraVariableVec3(const FString& InVariableName, const FVector& InValue) { SetVariableVec3(FName(InVariableName), InValue); }
	void SetNiagaraVariableLinearColor(const FString& InVariableName, const FLinearColor& InValue)
	{
		SetVariableLinearColor(FName(InVariableName), InValue);
	}

	// The value in effect, set here or the system's default; false (OutValue untouched) when neither has the name
	// with that type.
	bool GetVariableFloat(FName InVariableName, float& OutValue) const;
	bool GetVariableVec2(FName InVariableName, FVector2D& OutValue) const;
	bool GetVariableVec3(FName InVariableName, FVector& OutValue) const;
	bool GetVariableLinearColor(FName InVariableName, FLinearColor& OutValue) const;
	// Drops the values set here so that the system's defaults apply again.
	void ResetOverrideParameters() { OverrideParameters.Empty(); }

	// Starts the simulation over, keeping the parameters; a component that was not running stays stopped.
	void ReinitializeSystem();
	void ResetSystem() { ReinitializeSystem(); }
	// Seconds the simulation has run since it last started.
	float GetSystemAge() const { return SystemAge; }

	void Activate(bool bReset = false) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	void SetParameter(FName InVariableName, ENiagaraUserParameterType Type, const FVector4& Value);
	const FNiagaraUserParameter* FindParameter(FName InVariableName, ENiagaraUserParameterType Type) const;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UNiagaraSystem> Asset;
	UPROPERTY(EditAnywhere)
	TMap<FName, FNiagaraUserParameter> OverrideParameters;
	float SystemAge = 0.0f;
};
