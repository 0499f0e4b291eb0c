#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"
#include "Ostrel_Grove/Framework/Ostrel_GrovePlayerController.h"
#include "UMG/Blueprint/UserWidget.h"

#include "TemplateTestTypes.generated.h"

// The sample classes are abstract (designers derive them); the tests use these plain children.
UCLASS()
class ATestTemplateCharacter : public AOstrel_GroveCharacter
{
	GENERATED_BODY()
};

UCLASS()
class ATestTemplatePlayerController : public AOstrel_GrovePlayerController
{
	GENERATED_BODY()
};

// A stand-in for the designers' touch controls widget.
UCLASS()
class UTestTouchControls : public UUserWidget
{
	GENERATED_BODY()
};
