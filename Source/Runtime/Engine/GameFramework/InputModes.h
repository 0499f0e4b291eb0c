/*
 * Describes who receives input and how the mouse is treated, as a plain state filled in through
 * one of three request types. Each request fixes its kind at construction, changes other fields
 * through setters that can be chained, and exposes the result read-only through GetState. A
 * request offers setters for some fields only; the others keep the values set at construction.
 */
#pragma once

#include "Core/SharedPointer.h"

class SWidget;

// Whether the mouse is kept inside the viewport.
enum class EMouseLockMode : uint8
{
	DoNotLock,
	LockOnCapture,
	LockAlways,
	LockInFullscreen,
};

// Who receives input: the game (player input), the user interface, or both.
enum class EInputModeKind : uint8
{
	GameOnly,
	UIOnly,
	GameAndUI,
};

// The input mode a player controller was last given (APlayerController::SetInputMode).
struct FInputModeState
{
	EInputModeKind Kind = EInputModeKind::GameOnly;
	// Shared ownership keeps the widget alive for as long as a state refers to it; null names no
	// widget.
	TSharedPtr<SWidget> WidgetToFocus;
	// Game-only requests keep this default, while both modes that include the user interface
	// replace it with DoNotLock.
	EMouseLockMode MouseLockMode = EMouseLockMode::LockOnCapture;
	bool bHideCursorDuringCapture = true;
	bool bConsumeCaptureMouseDown = true;
};

// The engine's input-mode requests, each a builder of an FInputModeState.
struct FInputModeDataBase
{
	virtual ~FInputModeDataBase() = default;
	const FInputModeState& GetState() const { return State; }

protected:
	// Being protected, this forces callers through a derived type, so a request cannot exist
	// without a chosen kind.
	explicit FInputModeDataBase(EInputModeKind Kind) { State.Kind = Kind; }
	FInputModeState State;
};

struct FInputModeGameOnly : public FInputModeDataBase
{
	FInputModeGameOnly() : FInputModeDataBase(EInputModeKind::GameOnly) {}
	FInputModeGameOnly& SetConsumeCaptureMouseDown(bool bInConsume)
	{
		State.bConsumeCaptureMouseDown = bInConsume;
		return *this;
	}
};

struct FInputModeUIOnly : public FInputModeDataBase
{
	FInputModeUIOnly() : FInputModeDataBase(EInputModeKind::UIOnly) { State.MouseLockMode = EMouseLockMode::DoNotLock; }
	FInputModeUIOnly& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
	{
		State.WidgetToFocus = InWidgetToFocus;
		return *this;
	}
	FInputModeUIOnly& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		State.MouseLockMode = InMouseLockMode;
		return *this;
	}
};

struct FInputModeGameAndUI : public FInputModeDataBase
{
	FInputModeGameAndUI() : FInputModeDataBase(EInputModeKind::GameAndUI) { State.MouseLockMode = EMouseLockMode::DoNotLock; }
	// Returns the derived type, not the base, so the setters particular to this mode remain
	// available along the chain.
	FInputModeGameAndUI& SetWidgetToFocus(TSharedPtr<SWidget> InWidgetToFocus)
	{
		State.WidgetToFocus = InWidgetToFocus;
		return *this;
	}
	FInputModeGameAndUI& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		State.MouseLockMode = InMouseLockMode;
		return *this;
	}
	FInputModeGameAndUI& SetHideCursorDuringCapture(bool bInHideCursorDuringCapture)
	{
		State.bHideCursorDuringCapture = bInHideCursorDuringCapture;
		return *this;
	}
};
